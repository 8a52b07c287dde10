#pragma once
// Where the main window's gadgets sit: the table they are built from, the
// columns of the contribution list, and how they follow the window's size.

#include <array>

#include "core/text_pair.h"
#include "ui/main/main_texts.h"

namespace zqc {

/// The main window's gadgets, in the order they are created.
enum class MainGadget : int {
    ButtonNew,
    ButtonView,
    ButtonEdit,
    ButtonDelete,
    ButtonCopy,
    ButtonDownload,
    ButtonPreferences,
    LabelOS,
    OSBox,
    CheckWindows,
    CheckLinux,
    CheckMac,
    LabelContributors,
    ComboContributor,
    LabelCategories,
    ListCategories,
    ButtonReload,
    LabelLast,
    ListContributions,
    DetailsArea,
    CheckStayOnTop,
    LabelStayOnTop,
    DetailsTitle,
    DetailsLink,
    DetailsText,
    // The three captions beside the boxes of OSBox, which nothing refers to.
    LabelWindows,
    LabelLinux,
    LabelMac,
};

enum class GadgetKind { ImageButton, Label, Box, CheckBox, Combo, ListBox, ReportList, ScrollArea };

enum class GadgetBackground { Toolkit, Window, OSBox, CategoryList, Details };

/// One row of the gadget table: place and size relative to the window's inner
/// area, or to OSBox's inner area for the gadgets inside it.
struct GadgetPlace {
    MainGadget gadget;
    GadgetKind kind;
    bool insideOSBox;
    int x, y, width, height;
    GadgetBackground background;
};

/// The gadgets of the main window as they are built, in creation order. Each
/// check box's label comes right before its box: the toolkit ties a label to
/// the gadget built after it, which is what a screen reader names it by.
inline constexpr auto MainGadgetTable = std::to_array<GadgetPlace>({
    {MainGadget::ButtonNew, GadgetKind::ImageButton, false, 10, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonView, GadgetKind::ImageButton, false, 35, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonEdit, GadgetKind::ImageButton, false, 60, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonDelete, GadgetKind::ImageButton, false, 85, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonCopy, GadgetKind::ImageButton, false, 110, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonDownload, GadgetKind::ImageButton, false, 135, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::ButtonPreferences, GadgetKind::ImageButton, false, 160, 5, 24, 24, GadgetBackground::Toolkit},
    {MainGadget::LabelOS, GadgetKind::Label, false, 10, 45, 180, 22, GadgetBackground::Window},
    {MainGadget::OSBox, GadgetKind::Box, false, 10, 70, 180, 80, GadgetBackground::OSBox},
    {MainGadget::LabelWindows, GadgetKind::Label, true, 28, 6, 100, 22, GadgetBackground::OSBox},
    {MainGadget::CheckWindows, GadgetKind::CheckBox, true, 10, 8, 13, 13, GadgetBackground::OSBox},
    {MainGadget::LabelLinux, GadgetKind::Label, true, 28, 30, 100, 22, GadgetBackground::OSBox},
    {MainGadget::CheckLinux, GadgetKind::CheckBox, true, 10, 32, 13, 13, GadgetBackground::OSBox},
    {MainGadget::LabelMac, GadgetKind::Label, true, 28, 54, 100, 22, GadgetBackground::OSBox},
    {MainGadget::CheckMac, GadgetKind::CheckBox, true, 10, 56, 13, 13, GadgetBackground::OSBox},
    {MainGadget::LabelContributors, GadgetKind::Label, false, 10, 160, 180, 22, GadgetBackground::Window},
    {MainGadget::ComboContributor, GadgetKind::Combo, false, 10, 184, 180, 22, GadgetBackground::Toolkit},
    {MainGadget::LabelCategories, GadgetKind::Label, false, 10, 219, 180, 23, GadgetBackground::Window},
    {MainGadget::ListCategories, GadgetKind::ListBox, false, 10, 244, 180, 325, GadgetBackground::CategoryList},
    {MainGadget::ButtonReload, GadgetKind::ImageButton, false, 195, 45, 22, 22, GadgetBackground::Toolkit},
    {MainGadget::LabelLast, GadgetKind::Label, false, 220, 45, 150, 22, GadgetBackground::Window},
    {MainGadget::ListContributions, GadgetKind::ReportList, false, 195, 70, 620, 350, GadgetBackground::Toolkit},
    {MainGadget::DetailsArea, GadgetKind::ScrollArea, false, 195, 425, 600, 145, GadgetBackground::Details},
    {MainGadget::LabelStayOnTop, GadgetKind::Label, false, 30, 574, 170, 22, GadgetBackground::Window},
    {MainGadget::CheckStayOnTop, GadgetKind::CheckBox, false, 10, 575, 13, 13, GadgetBackground::Window},
});

/// How high the open list of ComboContributor is.
inline constexpr int ContributorListHeight = 350;

/// The details area's scrolled inner area before the first resize, and its step.
inline constexpr int DetailsVirtualWidth = 425;
inline constexpr int DetailsVirtualHeight = 1000;
inline constexpr int DetailsScrollStep = 10;

/// One column of the contribution list.
struct ListColumn {
    TextPair header;
    int width;
};

/// The five columns, left to right; column 2 follows the window's width.
inline constexpr std::array<ListColumn, 5> ContributionColumns{{
    {MainTexts::ColumnDate, 150},
    {MainTexts::ColumnVersion, 90},
    {MainTexts::ColumnDescription, 200},
    {MainTexts::ColumnContributor, 90},
    {MainTexts::ColumnCategory, 135},
}};
inline constexpr int DescriptionColumn = 2;

/// The values that follow the window's inner size; all at least 0.
struct MainResize {
    int categoriesHeight;
    int contributionsWidth;
    int contributionsHeight;
    int descriptionColumnWidth;
    int detailsY;
    int detailsWidth;
    int detailsVirtualWidth;
    int stayOnTopY;
};

/// The sizes and places that change with an inner area of width by height;
/// a value that would come out negative (a very small window) is 0.
MainResize ResizeRule(int width, int height);

}  // namespace zqc
