#pragma once
// What selecting a contribution decides for the main window: the toolbar
// buttons that apply, and how the details area lays out the record (the copy
// into the working record and its extension: listing/selected_copy.h).

#include <string>
#include <string_view>

#include "core/text_pair.h"
#include "listing/selected_copy.h"
#include "protocol/contribution.h"

namespace zqc {

/// What a selection does to the toolbar while the program is not busy.
struct SelectionButtons {
    bool viewAndCopyEnabled = false;
    TextPair copyTip;
    bool editAndDeleteEnabled = false;
};

/// View and Copy need a file that can be read as text (not zip, pdf or chm, in
/// any case, and not without extension); Edit and Delete need the record's
/// contributor and password to equal user and password exactly.
SelectionButtons SelectionButtonStates(std::string_view selectedExtension, const Contribution& record,
                                       std::string_view user, std::string_view password);

/// " (Window - Linux - Mac)" for the flags that are exactly "1", in that order;
/// empty when none is.
std::string OSSuffix(const SelectedContribution& selected);

/// The three gadgets of the details area, in its scrolled inner area.
inline constexpr int DetailsLeft = 10;
inline constexpr int DetailsTitleTop = 20;
inline constexpr int DetailsTitleHeight = 22;
inline constexpr int DetailsLinkTop = 45;
inline constexpr int DetailsLinkWidth = 500;
inline constexpr int DetailsLinkHeight = 20;
inline constexpr int DetailsGadgetWidth = 1000;

struct DetailsLayout {
    bool linkShown = false;
    int textTop = 0;
    int textHeight = 0;
};

/// The link shows when zqpostlink is not empty; the long description starts
/// at 68 below it, or at 46 without it, and is 23 per line feed plus 20 high.
DetailsLayout DetailsLayoutFor(const SelectedContribution& selected);

}  // namespace zqc
