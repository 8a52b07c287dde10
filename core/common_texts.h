#pragma once
// Message texts that several windows and requests share.

#include "core/text_pair.h"

namespace zqc {

struct CommonTexts {
    /// Title of the message boxes, the same in both languages.
    static constexpr TextPair MessageTitle{"Information", "Information"};
    /// An action that needs a selected row of the contribution list found none.
    static constexpr TextPair SelectAContribution{"Selectionner une contribution !",
                                                  "Select a contribution !"};
};

}  // namespace zqc
