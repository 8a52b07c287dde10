#pragma once
// The viewer's gadgets: the table they are built from, in the order of
// creation, which is also the order of Tab. Their places at creation are
// those of ui/viewer/viewer_layout.h, which also says how they follow the
// window's size.

#include <wx/defs.h>

#include <array>
#include <optional>

#include "core/text_pair.h"
#include "ui/common/gadget_table.h"
#include "ui/viewer/viewer_layout.h"
#include "ui/viewer/viewer_texts.h"

namespace zqc {

/// Fixed ids of the viewer's gadgets, in the order of ViewerGadgetTable.
enum ViewerWindowId : int {
    ViewerTitle = wxID_HIGHEST + 300,
    ViewerWeb,
    ButtonClose,
};

enum class ViewerGadgetKind {
    FramedLabel,  ///< a label in a sunken border, its text the contribution's
    WebView,      ///< the server's page, its address the contribution's
    Button,
};

/// One row of the gadget table: place and size in the window's inner area.
struct ViewerGadgetPlace {
    ViewerWindowId id;
    ViewerGadgetKind kind;
    ViewerRect place;
    std::optional<TextPair> text;  ///< the caption; none where it is the contribution's
    /// What a screen reader calls a gadget that shows no name of its own.
    std::optional<TextPair> name = std::nullopt;
};

/// The gadgets of the viewer as they are built, in creation order.
inline constexpr auto ViewerGadgetTable = std::to_array<ViewerGadgetPlace>({
    {ViewerTitle, ViewerGadgetKind::FramedLabel, ViewerTitleAtCreation, std::nullopt},
    {ViewerWeb, ViewerGadgetKind::WebView, ViewerWebAtCreation, std::nullopt, ViewerTexts::ViewerWebName},
    {ButtonClose, ViewerGadgetKind::Button, ButtonCloseAtCreation, ViewerTexts::ButtonClose},
});

static_assert(IdsFollowTable(ViewerGadgetTable, ViewerTitle, ButtonClose),
              "one row per id, in the order of ViewerWindowId");

}  // namespace zqc
