/*
 * Builds the one-line messages of zqc-cli and checks that terminal text can be sent in
 * Windows-1252. Texts of the program are held in Windows-1252 and converted to UTF-8 as each line
 * is put together. Text from the user goes the other way: it is searched for a first character
 * that does not fit, and converted only when there is none.
 */
#include "cli/cli_usage.h"

#include <algorithm>
#include <cstdio>

#include "core/language.h"
#include "core/text.h"
#include "protocol/protocol_texts.h"

namespace zqc::cli {

namespace {

// The length of the UTF-8 sequence that lead begins; 1 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // 0xF5 and above begin no sequence and give 1. So do 0xC0 and 0xC1 below, which could only
    // begin overlong forms.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Joins the payload bits without checking them, so WellFormed must hold for the result to mean
// anything. For C5 91 it gives (0x05 << 6) | 0x11, which is U+0151.
char32_t CodePoint(std::string_view piece) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(piece[k])); };
    switch (piece.size()) {
        case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        case 4:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        default: return byte(0);
    }
}

// A whole sequence of continuation bytes, the shortest form of a code point
// that is no surrogate.
bool WellFormed(std::string_view piece, std::size_t expected) {
    // A sequence cut off by the end of the text is shorter than its lead byte promises and fails
    // here.
    if (piece.size() < 2 || piece.size() != expected) return false;
    for (std::size_t k = 1; k < piece.size(); ++k) {
        if ((static_cast<unsigned char>(piece[k]) & 0xC0) != 0x80) return false;
    }
    const char32_t cp = CodePoint(piece);
    // Rejects overlong forms: E0 9F BF decodes to 0x7FF, which two bytes can hold, so it is below
    // the 0x800 that three bytes need.
    const char32_t shortest = piece.size() == 2 ? 0x80 : piece.size() == 3 ? 0x800 : 0x10000;
    return cp >= shortest && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

std::string Localized(std::string_view french, std::string_view english) {
    return Cp1252ToUtf8(Lang(french, english));
}

std::string UsageErrorLine(const UsageError& error) {
    return "zqc-cli: " + error.message + Localized(" ; voir zqc-cli --help", "; see zqc-cli --help");
}

std::optional<int> LanguageOption(const std::vector<std::string>& args) {
    std::optional<int> language;
    // A last --lang without a value is passed over, and an unknown value leaves the earlier choice
    // in place. Neither is reported from here.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--lang" && i + 1 < args.size()) {
            value = args[i + 1];
        } else if (args[i].starts_with("--lang=")) {
            value = args[i].substr(7);
        } else {
            continue;
        }
        // The last one counts, as for every option given twice.
        if (value == "fr") language = LanguageFrench;
        if (value == "en") language = LanguageEnglish;
    }
    return language;
}

std::optional<std::string> FirstCharacterOutsideCp1252(std::string_view utf8) {
    char hex[16];
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length is cut to what is left, so a truncated last sequence does not read past the
        // end.
        const std::size_t length = std::min(SequenceLength(lead), utf8.size() - i);
        const std::string_view piece = utf8.substr(i, length);
        i += length;
        if (lead < 0x80) continue;
        const std::string converted = Utf8ToCp1252(piece);
        // A "?" here means the conversion failed, since a real question mark is ASCII and was
        // skipped above. The euro sign, E2 82 AC, becomes the single byte 0x80 and passes.
        if (converted.size() == 1 && converted != "?") continue;
        // Names the lead byte alone, as the bytes after it may belong to another character.
        if (!WellFormed(piece, SequenceLength(lead))) {
            std::snprintf(hex, sizeof hex, "0x%02X", lead);
            return Localized("l'octet ", "byte ") + hex;
        }
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(CodePoint(piece)));
        return "'" + std::string(piece) + "' (" + hex + ")";
    }
    return std::nullopt;
}

std::optional<UsageError> ToCp1252(std::string_view utf8, std::string_view what, std::string& into) {
    if (const auto character = FirstCharacterOutsideCp1252(utf8)) {
        return UsageError{std::string(what) + Localized(" contient ", " holds ") + *character +
                          Localized(", que Windows-1252 n'a pas", ", which Windows-1252 cannot carry")};
    }
    // Reached only when the whole text fits, so into keeps its former value after an error.
    into = Utf8ToCp1252(utf8);
    return std::nullopt;
}

std::string NotConnectedLine(const ServerConfig& server) {
    return Cp1252ToUtf8(ProtocolTexts::NotConnected()) + " " + ServerAddressText(server);
}

std::string ListFailureLine(const ListLoadOutcome& outcome, const ServerConfig& server) {
    if (outcome == ListLoadResult::NotConnected) return NotConnectedLine(server);
    return Cp1252ToUtf8(ListLoadFailureText(outcome, server));
}

}  // namespace zqc::cli
