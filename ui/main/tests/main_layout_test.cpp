/*
 * Checks the arithmetic that places the main window's gadgets. ResizeRule is tested at the default
 * size, by its differences at a larger size, and around the points where a value would drop below
 * zero. Two further tests tie the constant gadget and column tables to that rule, so a changed
 * column width shows up here.
 */
#include <gtest/gtest.h>

#include "ui/main/main_layout.h"

namespace zqc {
namespace {

TEST(ResizeRuleTest, DefaultSizeGivesTheFirstLayout) {
    const MainResize r = ResizeRule(800, 600);
    EXPECT_EQ(r.categoriesHeight, 325);
    EXPECT_EQ(r.contributionsWidth, 600);
    EXPECT_EQ(r.contributionsHeight, 350);
    EXPECT_EQ(r.descriptionColumnWidth, 130);
    EXPECT_EQ(r.detailsY, 425);
    EXPECT_EQ(r.detailsWidth, 600);
    EXPECT_EQ(r.detailsVirtualWidth, 600);
    EXPECT_EQ(r.stayOnTopY, 575);
}

// Growing by 100 x 50 must move each value by exactly 100 or 50; a rule that scaled in proportion
// would fail.
TEST(ResizeRuleTest, WiderAndTallerMoveEveryRuleByTheDifference) {
    const MainResize base = ResizeRule(800, 600);
    const MainResize r = ResizeRule(900, 650);
    EXPECT_EQ(r.contributionsWidth - base.contributionsWidth, 100);
    EXPECT_EQ(r.descriptionColumnWidth - base.descriptionColumnWidth, 100);
    EXPECT_EQ(r.detailsWidth - base.detailsWidth, 100);
    EXPECT_EQ(r.detailsVirtualWidth - base.detailsVirtualWidth, 100);
    EXPECT_EQ(r.categoriesHeight - base.categoriesHeight, 50);
    EXPECT_EQ(r.contributionsHeight - base.contributionsHeight, 50);
    EXPECT_EQ(r.detailsY - base.detailsY, 50);
    EXPECT_EQ(r.stayOnTopY - base.stayOnTopY, 50);
}

TEST(ResizeRuleTest, ValuesBelowZeroAreAppliedAsZero) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{0, 0}, Case{669, 274}, Case{100, 20}, Case{-5, -5}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const MainResize r = ResizeRule(c.width, c.height);
        for (int value : {r.categoriesHeight, r.contributionsWidth, r.contributionsHeight, r.descriptionColumnWidth,
                          r.detailsY, r.detailsWidth, r.detailsVirtualWidth, r.stayOnTopY}) {
            EXPECT_GE(value, 0);
        }
    }
    // The Description column is the width less 670: 669 would give -1 and becomes 0, 671 gives 1.
    EXPECT_EQ(ResizeRule(669, 600).descriptionColumnWidth, 0);
    EXPECT_EQ(ResizeRule(671, 600).descriptionColumnWidth, 1);
    // One height hits two limits differently: 274 - 275 is raised to 0, while 274 - 250 leaves 24.
    EXPECT_EQ(ResizeRule(800, 274).categoriesHeight, 0);
    EXPECT_EQ(ResizeRule(800, 274).contributionsHeight, 24);
}

TEST(MainGadgetTableTest, OSBoxHoldsExactlyItsSixGadgets) {
    int inside = 0;
    for (const GadgetPlace& place : MainGadgetTable) {
        if (!place.insideOSBox) continue;
        ++inside;
        // The background must match the box that the gadget lies in.
        EXPECT_EQ(place.background, GadgetBackground::OSBox);
    }
    EXPECT_EQ(inside, 6);
}

TEST(ContributionColumnsTest, WidthsFitTheDefaultList) {
    // 600 wide at 800: every column but Description keeps its width, which is
    // why the rule takes 670 off for the Description column.
    int fixed = 0;
    for (std::size_t i = 0; i < ContributionColumns.size(); ++i) {
        if (i != DescriptionColumn) fixed += ContributionColumns[i].width;
    }
    // The 200 is the part of the window width the list does not get (800 - 600). The four fixed
    // columns thus add up to 465, which leaves 5 pixels spare beside the 130 of Description.
    EXPECT_EQ(fixed + 200, 670 - 5);
}

}  // namespace
}  // namespace zqc
