/*
 * Derives gadget sizes and positions from the window's inner size by subtracting fixed margins and
 * stopping at 0: a height of 600 gives the category list 600 - 275 = 325, 200 gives it 0.
 */
#include "ui/main/main_layout.h"

#include <algorithm>

namespace zqc {

namespace {
int NotNegative(int value) { return std::max(value, 0); }
}  // namespace

MainResize ResizeRule(int width, int height) {
    return MainResize{
        .categoriesHeight = NotNegative(height - 275),
        .contributionsWidth = NotNegative(width - 200),
        .contributionsHeight = NotNegative(height - 250),
        .descriptionColumnWidth = NotNegative(width - 670),
        .detailsY = NotNegative(height - 175),
        .detailsWidth = NotNegative(width - 200),
        .detailsVirtualWidth = NotNegative(width - 200),
        .stayOnTopY = NotNegative(height - 25),
    };
}

}  // namespace zqc
