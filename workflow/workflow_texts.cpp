/*
 * Words a failed download in the language in force: the status picks a short reason, which is then
 * put in brackets after the fetch's own failure text, as in "(HTTP status 404)".
 */
#include "workflow/workflow_texts.h"

#include "fetch/fetch_texts.h"

namespace zqc {

std::string WorkflowTexts::DownloadFailureReason(const DownloadResult& result) {
    switch (result.status) {
        // Ok leaves the switch for the empty string at the end.
        case DownloadStatus::Ok: break;
        case DownloadStatus::NotConnected:
            return Lang("connexion impossible avec le serveur", "no connection To the server");
        case DownloadStatus::BadTarget:
            return Lang("nom de fichier vide ou dossier introuvable", "empty file name or no such directory");
        case DownloadStatus::NoAnswer: return Lang("pas de r\xE9ponse du serveur", "no answer from the server");
        case DownloadStatus::BadAnswer:
            return Lang("r\xE9ponse illisible du serveur", "unreadable answer from the server");
        case DownloadStatus::HttpError:
            return Lang("statut HTTP ", "HTTP status ") + std::to_string(result.httpStatus);
        case DownloadStatus::Cut: return Lang("fichier incomplet", "file cut short");
        case DownloadStatus::TooLarge: return Lang("fichier trop grand", "file too large");
        case DownloadStatus::FileError:
            // The literal is split because a hex escape takes in every hex digit after it, and c
            // is one; the p of "r\xE9ponse" is not.
            return Lang("\xE9" "criture impossible dans le dossier", "cannot write in the directory");
    }
    return {};
}

std::string WorkflowTexts::DownloadFailedBecause(std::string_view shownPath, const DownloadResult& result) {
    return FetchTexts::DownloadFailed(shownPath) + " (" + DownloadFailureReason(result) + ")";
}

}  // namespace zqc
