#pragma once
// Every text of the code viewer window.

#include <string>
#include <string_view>

#include "core/text_pair.h"

namespace zqc {

struct ViewerTexts {
    static constexpr TextPair WindowTitle{"Visualisation du code", "View code"};
    static constexpr TextPair ButtonClose{"Fermer", "Close"};

    /// The line of ViewerTitle: file + " - " + short description.
    static std::string ViewerTitle(std::string_view file, std::string_view shortDescription);
};

}  // namespace zqc
