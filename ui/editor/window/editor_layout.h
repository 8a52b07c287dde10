#pragma once
// Where the editor's gadgets sit: the table they are built from, in the order
// of creation, which is also the order of Tab.

#include <wx/defs.h>

#include <array>
#include <optional>

#include "core/text_pair.h"
#include "ui/common/gadget_table.h"
#include "ui/editor/editor_texts.h"

namespace zqc {

/// Fixed ids of the editor's gadgets, named as the gadgets are, in the order
/// of EditorGadgetTable.
enum EditorWindowId : int {
    LabelUser = wxID_HIGHEST + 400,
    EditUser,
    LabelVersion,
    ComboVersion,
    LabelCategory,
    ComboCategory,
    LabelDescription,
    DescriptionFrame,
    EditShortDescription,
    EditLongDescription,
    LabelLink,
    EditLink,
    LabelFile,
    EditFile,
    ButtonChooseFile,
    EditFileInfo,
    LabelTags,
    EditTags,
    LabelCompatibility,
    TagFrame,
    LabelTagWindows,
    CheckTagWindows,
    LabelTagLinux,
    CheckTagLinux,
    LabelTagMac,
    CheckTagMac,
    ButtonSave,
    ButtonCancel,
};

enum class EditorGadgetKind {
    Label,
    String,          ///< single-line edit field
    ReadOnlyString,  ///< single-line, read-only, white so that it does not look greyed
    Combo,           ///< drop-down list, not editable, one stop of Tab
    RichText,        ///< multi-line, both scroll bars
    FlatFrame,       ///< single-line border, no text
    GroupBox,        ///< group box without caption
    CheckBox,        ///< without caption
    Button,
};

/// One row of the gadget table: place and size in the window's inner area.
struct EditorGadgetPlace {
    EditorWindowId id;
    EditorGadgetKind kind;
    int x, y, width, height;
    std::optional<TextPair> text;  ///< the label or caption; none for the fields
    /// What a screen reader calls a gadget that no label of its own names
    /// (a box whose label is a gadget apart, a field without a label, a
    /// caption that says nothing); none where the label or caption does.
    std::optional<TextPair> name = std::nullopt;
};

/// The gadgets of the editor as they are built, in creation order.
inline constexpr auto EditorGadgetTable = std::to_array<EditorGadgetPlace>({
    {LabelUser, EditorGadgetKind::Label, 10, 20, 100, 22, EditorTexts::LabelUser},
    {EditUser, EditorGadgetKind::ReadOnlyString, 180, 20, 280, 22, std::nullopt},
    {LabelVersion, EditorGadgetKind::Label, 10, 50, 160, 22, EditorTexts::LabelVersion},
    {ComboVersion, EditorGadgetKind::Combo, 180, 50, 280, 22, std::nullopt},
    {LabelCategory, EditorGadgetKind::Label, 10, 80, 160, 22, EditorTexts::LabelCategory},
    {ComboCategory, EditorGadgetKind::Combo, 180, 80, 280, 22, std::nullopt},
    {LabelDescription, EditorGadgetKind::Label, 10, 105, 150, 22, EditorTexts::LabelDescription},
    {DescriptionFrame, EditorGadgetKind::FlatFrame, 10, 130, 460, 195, std::nullopt},
    {EditShortDescription, EditorGadgetKind::String, 20, 140, 440, 22, std::nullopt},
    {EditLongDescription, EditorGadgetKind::RichText, 20, 165, 440, 120, std::nullopt,
     EditorTexts::NameLongDescription},
    {LabelLink, EditorGadgetKind::Label, 20, 298, 70, 22, EditorTexts::LabelLink},
    {EditLink, EditorGadgetKind::String, 90, 295, 370, 22, std::nullopt},
    {LabelFile, EditorGadgetKind::Label, 10, 330, 135, 22, EditorTexts::LabelFile},
    {EditFile, EditorGadgetKind::String, 180, 330, 280, 22, std::nullopt},
    {ButtonChooseFile, EditorGadgetKind::Button, 150, 330, 24, 22, EditorTexts::ButtonChooseFile,
     EditorTexts::NameChooseFile},
    {EditFileInfo, EditorGadgetKind::ReadOnlyString, 180, 355, 280, 22, std::nullopt, EditorTexts::NameFileInfo},
    {LabelTags, EditorGadgetKind::Label, 10, 380, 160, 22, EditorTexts::LabelTags},
    {EditTags, EditorGadgetKind::String, 180, 380, 280, 22, std::nullopt},
    {LabelCompatibility, EditorGadgetKind::Label, 10, 413, 300, 22, EditorTexts::LabelCompatibility},
    {TagFrame, EditorGadgetKind::GroupBox, 10, 430, 460, 45, std::nullopt},
    // Each label before its box: the toolkit ties a label to the gadget built
    // after it, which is what a screen reader names that gadget by.
    {LabelTagWindows, EditorGadgetKind::Label, 45, 448, 100, 22, EditorTexts::LabelTagWindows},
    {CheckTagWindows, EditorGadgetKind::CheckBox, 20, 450, 13, 13, std::nullopt, EditorTexts::LabelTagWindows},
    {LabelTagLinux, EditorGadgetKind::Label, 175, 448, 100, 22, EditorTexts::LabelTagLinux},
    {CheckTagLinux, EditorGadgetKind::CheckBox, 150, 450, 13, 13, std::nullopt, EditorTexts::LabelTagLinux},
    {LabelTagMac, EditorGadgetKind::Label, 305, 448, 100, 22, EditorTexts::LabelTagMac},
    {CheckTagMac, EditorGadgetKind::CheckBox, 280, 450, 13, 13, std::nullopt, EditorTexts::LabelTagMac},
    {ButtonSave, EditorGadgetKind::Button, 280, 480, 80, 22, EditorTexts::ButtonSave},
    {ButtonCancel, EditorGadgetKind::Button, 380, 480, 80, 22, EditorTexts::ButtonCancel},
});

static_assert(IdsFollowTable(EditorGadgetTable, LabelUser, ButtonCancel),
              "one row per id, in the order of EditorWindowId");

/// The window's inner size.
inline constexpr int EditorInnerWidth = 480;
inline constexpr int EditorInnerHeight = 520;
/// How high the open list of ComboVersion and ComboCategory is.
inline constexpr int EditorListHeight = 350;
/// How far from the main window's outer top-left corner the editor opens.
inline constexpr int EditorOffsetX = 180;
inline constexpr int EditorOffsetY = 80;

/// The items of ComboVersion, in their order.
inline constexpr std::array<TextPair, 2> VersionItems{EditorTexts::Version451, EditorTexts::Version460};

}  // namespace zqc
