#pragma once
// The messages of the user's actions that the requests' and the fetch's own
// texts do not hold: what was left half done, and what stopped an action here.

#include <string>
#include <string_view>

#include "core/text_pair.h"
#include "fetch/download.h"

namespace zqc {

struct WorkflowTexts {
    /// The private directory for the upload's copy cannot be had; nothing was sent.
    static constexpr TextPair NoPrivateDirectory{
        "Impossible de cr\xE9" "er le dossier de travail priv\xE9 pour la copie du fichier",
        "Unable To make the private work directory for the copy of the file"};

    /// After the reason its file did not reach the server, on a line of its own.
    static constexpr TextPair CreatedWithoutFile{"La contribution est cr\xE9\xE9" "e sans son fichier",
                                                 "The contribution was created without its file"};

    /// An edit whose new file did not reach the server.
    static constexpr TextPair ChangedWithoutFile{
        "La contribution est enregistr\xE9" "e avec son ancien fichier",
        "The contribution was saved with its former file"};

    /// No worker could be started for the rest of the action.
    static constexpr TextPair WorkerNotStarted{"Impossible de d\xE9marrer la t\xE2" "che de fond",
                                               "Unable To start the background task"};

    /// A save sent whose answer did not come in time.
    static constexpr TextPair SaveNoAnswer{
        "Le serveur n'a pas r\xE9pondu : la contribution est peut-\xEAtre enregistr\xE9" "e, peut-\xEAtre pas",
        "The server did not answer : the contribution may or may not have been saved"};

    /// Download or Copy of a contribution that carries no file.
    static constexpr TextPair NoFile{"Cette contribution n'a pas de fichier", "This contribution has no file"};

    /// Why a download failed, in a few words; empty for Ok.
    static std::string DownloadFailureReason(const DownloadResult& result);

    /// FetchTexts::DownloadFailed of shownPath with the reason in brackets after it.
    static std::string DownloadFailedBecause(std::string_view shownPath, const DownloadResult& result);
};

}  // namespace zqc
