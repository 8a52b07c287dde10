#pragma once
// Where the preferences window's gadgets sit: the table they are built from,
// in the order of creation, which is also the order of Tab.

#include <wx/defs.h>

#include <array>
#include <optional>

#include "core/text_pair.h"
#include "ui/common/gadget_table.h"
#include "ui/preferences/preferences_texts.h"

namespace zqc {

/// Fixed ids of the window's gadgets, named as the gadgets are (the labels,
/// nameless in the form, after the field they label), in the order of
/// PreferencesGadgetTable.
enum PreferencesWindowId : int {
    LabelPrefUser = wxID_HIGHEST + 500,
    EditPrefUser,
    LabelPrefPassword,
    EditPrefPassword,
    LabelPrefTempDir,
    EditTempDir,
    ButtonChooseTempDir,
    LabelPrefLanguage,
    ComboLanguage,
    LabelPrefPostShow,
    EditPostShow,
    ButtonPrefSave,
    ButtonPrefCancel,
};

enum class PreferencesGadgetKind {
    Label,
    WrappedLabel,  ///< a label broken into lines at its width
    String,        ///< single-line edit field
    Password,      ///< single-line, what is typed hidden
    Digits,        ///< single-line, digits only
    DropList,      ///< drop-down list, not editable, one stop of Tab
    Button,
    SmallButton,  ///< a button whose caption fills it, without the toolkit's padding
};

/// One row of the gadget table: place and size in the window's inner area.
struct PreferencesGadgetPlace {
    PreferencesWindowId id;
    PreferencesGadgetKind kind;
    int x, y, width, height;
    std::optional<TextPair> text;  ///< the label or caption; none for the fields
    /// What a screen reader calls a gadget whose label is a gadget apart or
    /// whose caption says nothing; none where the caption does.
    std::optional<TextPair> name = std::nullopt;
};

/// The gadgets of the window as they are built, in creation order. A field
/// is named by its label (the long one on one line), the "..." button by
/// what it does.
inline constexpr auto PreferencesGadgetTable = std::to_array<PreferencesGadgetPlace>({
    {LabelPrefUser, PreferencesGadgetKind::Label, 10, 30, 100, 22, PreferencesTexts::LabelUser},
    {EditPrefUser, PreferencesGadgetKind::String, 180, 30, 250, 22, std::nullopt, PreferencesTexts::LabelUser},
    {LabelPrefPassword, PreferencesGadgetKind::Label, 10, 60, 100, 22, PreferencesTexts::LabelPassword},
    {EditPrefPassword, PreferencesGadgetKind::Password, 180, 60, 250, 22, std::nullopt,
     PreferencesTexts::LabelPassword},
    {LabelPrefTempDir, PreferencesGadgetKind::Label, 10, 90, 150, 22, PreferencesTexts::LabelTempDir},
    {EditTempDir, PreferencesGadgetKind::String, 180, 90, 250, 22, std::nullopt, PreferencesTexts::LabelTempDir},
    {ButtonChooseTempDir, PreferencesGadgetKind::SmallButton, 435, 90, 24, 22, PreferencesTexts::ButtonChooseTempDir,
     PreferencesTexts::ButtonChooseTempDirName},
    {LabelPrefLanguage, PreferencesGadgetKind::Label, 10, 120, 150, 22, PreferencesTexts::LabelLanguage},
    {ComboLanguage, PreferencesGadgetKind::DropList, 180, 120, 250, 22, std::nullopt},
    {LabelPrefPostShow, PreferencesGadgetKind::WrappedLabel, 10, 150, 150, 44, PreferencesTexts::LabelPostShow},
    {EditPostShow, PreferencesGadgetKind::Digits, 180, 150, 80, 22, std::nullopt, PreferencesTexts::LabelPostShow},
    {ButtonPrefSave, PreferencesGadgetKind::Button, 280, 250, 80, 22, PreferencesTexts::ButtonPrefSave},
    {ButtonPrefCancel, PreferencesGadgetKind::Button, 380, 250, 80, 22, PreferencesTexts::ButtonPrefCancel},
});

static_assert(IdsFollowTable(PreferencesGadgetTable, LabelPrefUser, ButtonPrefCancel),
              "one row per id, in the order of PreferencesWindowId");

/// The window's inner size.
inline constexpr int PreferencesInnerWidth = 480;
inline constexpr int PreferencesInnerHeight = 300;
/// How far from the main window's outer top-left corner the window opens.
inline constexpr int PreferencesOffsetX = 180;
inline constexpr int PreferencesOffsetY = 80;

}  // namespace zqc
