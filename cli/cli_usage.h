#pragma once
// zqc-cli's usage errors: their one-line messages in the language in force,
// and the check that the terminal's text fits the server's Windows-1252.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/list.h"
#include "protocol/server_config.h"

namespace zqc::cli {

/// A bad command line or bad input; message is UTF-8 and says what is wrong.
struct UsageError {
    std::string message;
};

/// The French or the English text (Windows-1252) in the language in force, as UTF-8.
std::string Localized(std::string_view french, std::string_view english);

/// The line standard error gets for a usage error: the program's name, the
/// message and where the usage is told, UTF-8.
std::string UsageErrorLine(const UsageError& error);

/// The language --lang asks for in args (LanguageFrench or LanguageEnglish),
/// found before the rest is read so that every message can be in it.
std::optional<int> LanguageOption(const std::vector<std::string>& args);

/// The first character of the UTF-8 text that Windows-1252 cannot carry (or
/// its first malformed byte), named for a message: "'X' (U+XXXX)" or
/// "byte 0xNN"; none when all of it fits.
std::optional<std::string> FirstCharacterOutsideCp1252(std::string_view utf8);

/// utf8 in Windows-1252 into `into`; a usage error naming what (an option or
/// an argument) and the first character that does not fit, when one does not.
std::optional<UsageError> ToCp1252(std::string_view utf8, std::string_view what, std::string& into);

/// The not-connected text with the address tried after it, on one line, UTF-8.
std::string NotConnectedLine(const ServerConfig& server);

/// The message of a list load that failed, UTF-8; the address tried after the
/// not-connected text.
std::string ListFailureLine(const ListLoadOutcome& outcome, const ServerConfig& server);

}  // namespace zqc::cli
