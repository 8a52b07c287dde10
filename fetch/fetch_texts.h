#pragma once
// The messages that end a fetch of a contribution's file.

#include <string>
#include <string_view>

#include "core/common_texts.h"
#include "core/text_pair.h"

namespace zqc {

struct FetchTexts {
    /// Download mode: names the full local path; the English text starts in lower case.
    static std::string DownloadFinished(std::string_view localPath);

    /// Copy mode, once the paste has been sent to the IDE's editor.
    static constexpr TextPair CopyFinished{"Copie en m\xE9moire termin\xE9" "e", "Memory copy is complete"};

    /// Title of the box that tells a failed fetch.
    static constexpr TextPair ErrorTitle = CommonTexts::ErrorTitle;

    /// A download that failed (refused, error status, cut short, unwritable
    /// directory); names the full local path.
    static std::string DownloadFailed(std::string_view localPath);

    /// Copy of a file whose text cannot go to the clipboard.
    static constexpr TextPair NotCopyable{
        "Ce fichier n'est pas un fichier texte : copie impossible en m\xE9moire, t\xE9l\xE9" "chargez-le.",
        "This file is not a text file : it can not be copied in memory, download it."};

    /// The clipboard would not take the file's text; nothing was pasted.
    static constexpr TextPair ClipboardRefused{"Impossible de copier le texte en m\xE9moire",
                                               "Unable to copy the text in memory"};
};

}  // namespace zqc
