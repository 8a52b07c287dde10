#pragma once
// The texts that the listing writes into its rows, as French/English pairs.

#include "core/text_pair.h"

namespace zqc {

struct ListingTexts {
    /// Row 0 of the category list, before " (" + count + ")".
    static constexpr TextPair CategoryAll{"Tous", "Alls"};
    /// Row 1 of the category list, before " (" + count + ")"; the English text ends in a blank.
    static constexpr TextPair CategoryCodeOnly{"Code seul", "Code Only "};
};

}  // namespace zqc
