#pragma once
// Saving a contribution: the new contribution's stamp and identity, the
// contribution form turned into the working copy, the checks before sending, and
// the create-or-update request.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_pair.h"
#include "platform/local_time.h"
#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"
#include "protocol/transport.h"

namespace zqc {

/// Whether the editor writes a new contribution or changes an existing one.
enum class EditorMode { New, Edit };

/// A contribution as its author fills it in (in the editor or on zqc-cli's
/// command line), before it becomes the record a save sends.
struct ContributionForm {
    std::string user;          ///< the contributor's name
    std::string zqversion;     ///< the Zorqa version chosen; empty when none is
    std::string sdescription;  ///< the short description
    std::string ldescription;  ///< the long description
    std::string link;          ///< the web address of a Link contribution
    std::string file;          ///< the name part of the attached file
    std::string filePath;      ///< its full path, for the upload only
    std::string tags;
    bool tagWindows = false;   ///< the systems it runs on
    bool tagLinux = false;
    bool tagMac = false;
};

/// The Zorqa versions a contribution may name, as the editor offers them.
inline constexpr std::array<std::string_view, 2> ZorqaVersions = {"4.51", "4.60"};

/// What the editor's form holds when it opens on an existing contribution.
struct EditStart {
    ContributionForm values;
    std::string categoryCode;  ///< empty when no category is chosen
};

/// The form of the Edit mode on selected (a copy of a listed record, whose
/// category holds the category's name): its texts and system marks (a flag
/// that reads non-zero is set), the file unchanged and no new file's path;
/// the version and the category as their lists choose them: nothing for an
/// empty text, the item of the same text in any letter case, else the first
/// item.
EditStart EditorStartOf(const SelectedContribution& selected);

/// The record and file names of a contribution created by this client.
struct ContributionIdentity {
    std::string xmlfile;   ///< "C" + stamp + ".000.xml"
    std::string xmlsubv;   ///< "000"
    std::string hostfile;  ///< "C" + stamp + ".000.bin"
    std::string date;      ///< the stamp
};

/// The seconds since 1970-01-01 00:00:00 that the wall-clock reading `when`
/// shows, counted with no time-zone correction (the inverse of
/// FormatContributionDate), in decimal.
std::string ContributionStamp(const platform::LocalDateTime& when);

/// ContributionStamp of the current local date and time.
std::string CurrentContributionStamp();

/// The identity of a new contribution made at stamp.
ContributionIdentity NewContributionIdentity(std::string_view stamp);

/// text with every "<?" removed in one pass from left to right, then every
/// "?>" likewise; what a removal brings together is not looked at again.
std::string CleanDescription(std::string_view text);

/// The working copy that a save sends: base (in Edit mode the copy taken when
/// the editor opened; in New mode the current working copy) with the form's
/// values, both descriptions cleaned, category set to categoryCode, download
/// "0", and in New mode the identity of stamp (stamp is unused in Edit mode).
/// password and osx stay as base holds them.
SelectedContribution ContributionFromForm(const ContributionForm& values, EditorMode mode, std::string_view stamp,
                                            std::string_view categoryCode, SelectedContribution base);

/// What the check before sending found.
enum class SaveFieldCheck {
    Complete,
    LinkMissing,               ///< link category with an empty link or one of spaces only
    DescriptionOrFileMissing,  ///< other category, short description or file empty or spaces only
};

/// Checks the fields a save needs; only the space character counts as blank.
SaveFieldCheck CheckSaveFields(const SelectedContribution& selected);

/// The message for a failed check; none for Complete.
std::optional<TextPair> SaveCheckMessage(SaveFieldCheck check);

/// The link as it is sent: empty when it reads "http://" once its spaces
/// around are trimmed, else link unchanged.
std::string LinkToSend(std::string_view link);

/// Checks selected and, when the check passes, applies LinkToSend to its link.
SaveFieldCheck PrepareSave(SelectedContribution& selected);

/// The create-or-update request: POST /zqc/zqcxmlcreate.php? with its 19 pairs
/// (password in place of the record's own), every value encoded and the
/// link's "&" sent as %26, then the Host line; no Content-Type line.
std::string BuildSaveRequest(const SelectedContribution& selected, std::string_view password,
                             const ServerConfig& server);

/// Exchanges BuildSaveRequest without a wait before reading and reports the
/// answer's status (a refusal such as 403 must not pass for a save).
RequestAnswer SendSaveRequest(const SelectedContribution& selected, std::string_view password, const ServerConfig& server,
                     const platform::TcpTimeouts& timeouts = {});

/// True when the save goes on with the upload of the file: a new contribution
/// outside the link category.
bool SaveStartsUpload(EditorMode mode, const SelectedContribution& selected);

}  // namespace zqc
