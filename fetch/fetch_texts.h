#pragma once
// The messages that end a fetch of a contribution's file.

#include <string>
#include <string_view>

#include "core/text_pair.h"

namespace zqc {

struct FetchTexts {
    /// Download mode: names the full local path; the English text starts in lower case.
    static std::string DownloadFinished(std::string_view localPath);

    /// Copy mode, once the paste has been sent to the IDE's editor.
    static constexpr TextPair CopyFinished{"Copie en m\xE9moire termin\xE9" "e", "Memory copy is complete"};
};

}  // namespace zqc
