/*
 * Builds the fetch messages that name a local path, handing Lang a French and an English version
 * of each.
 */
#include "fetch/fetch_texts.h"

namespace zqc {

std::string FetchTexts::DownloadFinished(std::string_view localPath) {
    const std::string path(localPath);
    // Literals are split after \xE9 where a hex digit such as c or e follows, since the escape
    // would absorb it.
    return Lang("T\xE9l\xE9" "chargement du fichier " + path + " termin\xE9" "e",
                "finished downloading the file " + path);
}

std::string FetchTexts::DownloadFailed(std::string_view localPath) {
    const std::string path(localPath);
    return Lang("Impossible de t\xE9l\xE9" "charger le fichier " + path, "Unable To download the file " + path);
}

}  // namespace zqc
