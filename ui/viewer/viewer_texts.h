#pragma once
// Every text of the code viewer window.

#include <string>
#include <string_view>

#include "core/text_pair.h"

namespace zqc {

struct ViewerTexts {
    static constexpr TextPair WindowTitle{"Visualisation du code", "View code"};
    static constexpr TextPair ButtonClose{"Fermer", "Close"};
    /// What a screen reader calls ViewerWeb.
    static constexpr TextPair ViewerWebName{"Code de la contribution", "Contribution code"};

    /// The line of ViewerTitle: file + " - " + short description.
    static std::string ViewerTitle(std::string_view file, std::string_view shortDescription);
};

}  // namespace zqc
