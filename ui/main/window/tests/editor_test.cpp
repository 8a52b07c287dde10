// The contribution editor that ButtonNew and ButtonEdit open: its place and
// gadgets, the touched flag, the Link rule, the Edit filling, the file
// requester, the closing question and the refusals.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common_texts.h"
#include "core/language.h"
#include "tests/support/gui/gui_test.h"
#include "ui/common/look.h"
#include "ui/common/wx_text.h"
#include "ui/editor/editor_texts.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/tests/main_window_fixture.h"

namespace zqc::test {
namespace {

// Rows of the category table, which are the items of ComboCategory.
constexpr int TutorialsRow = 0;
// ANewFormAsItOpens checks these row numbers against the names in the list. A category inserted
// into the table shifts the rows after it, and that test then tells which constant to correct.
constexpr int GraphicsRow = 15;
constexpr int LinkRow = 21;
constexpr int XmlRow = 35;

// Offers two ways to an editor. OpenEditor goes through the toolbar of the main window, so the
// busy state, the refusals and the real save take part. Direct builds the window alone with hooks
// that count, for tests of the form's own rules. Fire delivers one event at once, while the
// simulator's keys and clicks arrive later and must be waited for.
class EditorTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Outside a running event loop, wxMSW's pumping hands out no posted
        // message, so real keys and clicks would never arrive: one is made
        // the active loop for the test.
        activeLoop.emplace(&loop);
        // The loop is made active before the base fixture starts, so that whatever is pumped from
        // here on already finds it.
        MainWindowTest::SetUp();
        FillRecords(3);
        // Both a user and a password are needed: with either one empty, ButtonNew and ButtonEdit
        // open the preferences instead of an editor. Tests of that refusal overwrite these values
        // before they open the main window.
        session.preferences.User = "alice";
        session.preferences.Password = "pw";
        // A fixed place for the main window, from which the editor's expected place follows: (100
        // + 180, 60 + 80) = (280, 140).
        session.preferences.MainX = 100;
        session.preferences.MainY = 60;
    }

    // Leaves the list filled but without a selected row. A test that edits a contribution has to
    // call ClickRow first.
    void OpenMain(std::int32_t language = LanguageEnglish) {
        Open(language);
        FillLists();
    }

    // Presses the toolbar button and waits for the editor to stand at its place.
    EditorWindow& OpenEditor(MainGadget button) {
        Click(button);
        // A null result is reported by the EXPECT but the helper still goes on to use the pointer,
        // since a function that returns a reference cannot hold an ASSERT. It is meant for
        // openings that must succeed.
        EditorWindow* editor = window->editor();
        EXPECT_NE(editor, nullptr);
        const wxPoint place = window->GetPosition() + wxPoint(180, 80);
        // The last condition waits for the window manager's frame: until that is added, the inner
        // area starts at the very corner of the window. Positions read before then could still
        // change when the title bar appears.
        WaitUntil([&] {
            return editor->IsShownOnScreen() && editor->GetPosition() == place &&
                   editor->ClientToScreen(wxPoint(0, 0)) != place;
        });
        PumpEvents();
        return *editor;
    }

    // An editor over the main window with hooks that only count; nothing is
    // pumped, so the toolkit's late focus events have not arrived yet.
    EditorWindow& Direct(EditorMode mode, const SelectedContribution& selected = {}) {
        EditorHooks hooks;
        hooks.save = [this](EditorWindow& editor) {
            ++saves;
            savedEditor = &editor;
        };
        hooks.closedWithoutSaving = [this] { ++closes; };
        // The main window is the parent, so wx deletes an editor that is still open when the
        // parent goes. The hooks hold the fixture's address and count into its members, which is
        // why the fixture has to outlive the editor.
        return *new EditorWindow(window, mode, "alice", selected, std::move(hooks));
    }

    // The window is destroyed when events are next handled, not inside the call, so the pumping
    // completes it. The caller's reference is dead afterwards.
    static void Discard(EditorWindow& editor) {
        editor.Discard();
        PumpEvents();
    }

    // Delivers an event of the given type to the gadget, as the toolkit
    // would, without handling what it queues.
    static void Fire(wxWindow& gadget, wxEventType type) {
        // The class of the event has to fit its type, because a handler bound to a focus or mouse
        // event receives it as that class. The remaining types used in these tests are command
        // events. ProcessWindowEvent runs the handlers before it returns, so the result can be
        // checked on the next line.
        if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS) {
            wxFocusEvent event(type, gadget.GetId());
            event.SetEventObject(&gadget);
            gadget.ProcessWindowEvent(event);
        } else if (type == wxEVT_LEFT_DOWN) {
            wxMouseEvent event(type);
            event.SetId(gadget.GetId());
            event.SetEventObject(&gadget);
            gadget.ProcessWindowEvent(event);
        } else {
            wxCommandEvent event(type, gadget.GetId());
            event.SetEventObject(&gadget);
            gadget.ProcessWindowEvent(event);
        }
    }

    // A drop-down list that takes no typing (a bad cast fails the test).
    static wxChoice& Combo(EditorWindow& editor, EditorWindowId id) {
        return dynamic_cast<wxChoice&>(editor.Gadget(id));
    }
    // The cast is unchecked: the id must be that of one of the Edit gadgets.
    static wxTextCtrl& Text(EditorWindow& editor, EditorWindowId id) {
        return static_cast<wxTextCtrl&>(editor.Gadget(id));
    }
    static wxCheckBox& Check(EditorWindow& editor, EditorWindowId id) {
        return static_cast<wxCheckBox&>(editor.Gadget(id));
    }
    static std::string TextOf(EditorWindow& editor, EditorWindowId id) {
        return FromWx(Text(editor, id).GetValue());
    }

    // The user picks a category as the combo reports it.
    static void ChooseCategory(EditorWindow& editor, int row) {
        // SetSelection sends no event of its own, so the choice event has to be fired for the form
        // to apply its category rule.
        Combo(editor, ComboCategory).SetSelection(row);
        Fire(editor.Gadget(ComboCategory), wxEVT_CHOICE);
    }

    // Enabled and checked state of the three boxes, Windows first.
    static std::vector<bool> Enabled3(EditorWindow& editor) {
        // IsEnabled is also false while a parent is disabled, so a disabled editor would show up
        // here as three disabled boxes.
        return {editor.Gadget(CheckTagWindows).IsEnabled(), editor.Gadget(CheckTagLinux).IsEnabled(),
                editor.Gadget(CheckTagMac).IsEnabled()};
    }
    static std::vector<bool> Checked3(EditorWindow& editor) {
        return {Check(editor, CheckTagWindows).GetValue(), Check(editor, CheckTagLinux).GetValue(),
                Check(editor, CheckTagMac).GetValue()};
    }
    // The four gadgets that choosing Link disables in a new form, in this order: the file chooser,
    // the tags, the file name and its path. The link and the descriptions are not among them, as a
    // Link contribution still needs those.
    static std::vector<bool> FileFieldsEnabled(EditorWindow& editor) {
        return {editor.Gadget(ButtonChooseFile).IsEnabled(), editor.Gadget(EditTags).IsEnabled(),
                editor.Gadget(EditFile).IsEnabled(), editor.Gadget(EditFileInfo).IsEnabled()};
    }

    // Tab (or Shift+Tab) from the gadget that has the focus; the new one.
    // Real keys and clicks go to the active window: the window manager may
    // activate the new editor late, or leave that to the program.
    bool Activate(EditorWindow& editor) {
        // The window manager gets one second to activate the editor by itself. After that the
        // program raises it and waits again, and the second wait decides the result. Without an
        // active editor the simulated keys would go to another window.
        if (!WaitUntil([&] { return editor.IsActive(); }, std::chrono::milliseconds(1000))) editor.Raise();
        return WaitUntil([&] { return editor.IsActive(); });
    }

    // A real click at the centre of the gadget.
    static void ClickAt(wxWindow& gadget) {
        wxUIActionSimulator input;
        // MouseMove takes screen coordinates, hence the screen rectangle. For a field of 280 x 22
        // the click falls 140 to the right of its corner and 11 below it.
        input.MouseMove(gadget.GetScreenRect().GetPosition() + gadget.GetSize() / 2);
        input.MouseClick();
    }

    // The focus may arrive some events after it was asked for or passed on, so this waits for it.
    // A false result means that it never came within the waiting time.
    bool FocusIn(EditorWindow& editor, EditorWindowId id) {
        return WaitUntil([&] { return wxWindow::FindFocus() == &editor.Gadget(id); });
    }

    // The selected record (row 0 is the newest, record 2) with the given fields.
    RecordText& Newest() { return records[2]; }

    // The order of these two members matters. Members are destroyed in reverse, so the activator
    // goes first and gives the active place back while the loop it refers to still exists.
    wxGUIEventLoop loop;
    std::optional<wxEventLoopActivator> activeLoop;
    // Counts of the hook calls made by editors from Direct. Editors opened by the toolbar use the
    // main window's hooks and leave these at 0.
    int saves = 0;
    int closes = 0;
    EditorWindow* savedEditor = nullptr;
};

TEST_F(EditorTest, OpensBesideTheMainWindowWithItsInnerSizeAndFrame) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);

    EXPECT_EQ(window->GetPosition(), wxPoint(100, 60));
    // The main window's corner plus (180, 80). The editor's outer corner is meant, while the size
    // of 480 x 520 below is that of its inner area.
    EXPECT_EQ(editor.GetPosition(), wxPoint(280, 140));
    EXPECT_EQ(editor.GetClientSize(), wxSize(480, 520));
    EXPECT_EQ(editor.content().GetRect(), wxRect(0, 0, 480, 520));
    EXPECT_EQ(editor.GetParent(), window);
    EXPECT_EQ(FromWx(editor.GetTitle()), "Add a new contribution");
    const long style = editor.GetWindowStyleFlag();
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_TRUE(style & wxCLOSE_BOX);
    EXPECT_TRUE(style & wxSYSTEM_MENU);
    EXPECT_TRUE(style & wxFRAME_FLOAT_ON_PARENT);
    EXPECT_EQ(editor.GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(editor.content().GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(editor.Mode(), EditorMode::New);
    // The main window is busy for as long as the editor is open, which disables its toolbar,
    // ButtonNew included.
    EXPECT_TRUE(session.state.busy);
    EXPECT_FALSE(Enabled(ButtonNew));
}

TEST_F(EditorTest, FollowsTheMainWindowWhereverItIs) {
    session.preferences.MainX = 300;
    session.preferences.MainY = 200;
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    // (300 + 180, 200 + 80): the offset is taken from where the main window stands, not from the
    // corner of the screen.
    EXPECT_EQ(editor.GetPosition(), wxPoint(480, 280));
}

TEST_F(EditorTest, EveryGadgetAtItsPlaceInTheInnerArea) {
    struct Place {
        EditorWindowId id;
        int x, y, width, height;
    };
    // Positions relative to the editor's inner area, in the order of creation. Both frames come
    // before the fields they enclose. Moving a row here means a different Tab order, which
    // TabFollowsTheTableAndSkipsTheUser checks with real keys.
    const Place places[] = {
        {LabelUser, 10, 20, 100, 22},
        {EditUser, 180, 20, 280, 22},
        {LabelVersion, 10, 50, 160, 22},
        {ComboVersion, 180, 50, 280, 22},
        {LabelCategory, 10, 80, 160, 22},
        {ComboCategory, 180, 80, 280, 22},
        {LabelDescription, 10, 105, 150, 22},
        {DescriptionFrame, 10, 130, 460, 195},
        {EditShortDescription, 20, 140, 440, 22},
        {EditLongDescription, 20, 165, 440, 120},
        {LabelLink, 20, 298, 70, 22},
        {EditLink, 90, 295, 370, 22},
        {LabelFile, 10, 330, 135, 22},
        {EditFile, 180, 330, 280, 22},
        {ButtonChooseFile, 150, 330, 24, 22},
        {EditFileInfo, 180, 355, 280, 22},
        {LabelTags, 10, 380, 160, 22},
        {EditTags, 180, 380, 280, 22},
        {LabelCompatibility, 10, 413, 300, 22},
        {TagFrame, 10, 430, 460, 45},
        {LabelTagWindows, 45, 448, 100, 22},
        {CheckTagWindows, 20, 450, 13, 13},
        {LabelTagLinux, 175, 448, 100, 22},
        {CheckTagLinux, 150, 450, 13, 13},
        {LabelTagMac, 305, 448, 100, 22},
        {CheckTagMac, 280, 450, 13, 13},
        {ButtonSave, 280, 480, 80, 22},
        {ButtonCancel, 380, 480, 80, 22},
    };
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    // Created in the table's order, which is the order of Tab.
    const wxWindowList& children = editor.content().GetChildren();
    // An ASSERT, because the loop below steps through the children in parallel with the table and
    // would run past the end of a shorter list.
    ASSERT_EQ(children.size(), std::size(places));
    auto child = children.begin();
    for (const Place& place : places) {
        SCOPED_TRACE(place.id - LabelUser);
        wxWindow& gadget = editor.Gadget(place.id);
        EXPECT_EQ(*child++, &gadget);
        EXPECT_EQ(gadget.GetId(), place.id);
        // A check box may be larger than the 13 x 13 of the table. Where the toolkit's best size
        // is 18 x 18, for example, the larger value of each direction is expected, so 18 x 18.
        if (dynamic_cast<wxCheckBox*>(&gadget) != nullptr) {
            // Drawn whole: at its corner, as large as the toolkit draws a box.
            EXPECT_EQ(gadget.GetPosition(), wxPoint(place.x, place.y));
            EXPECT_EQ(gadget.GetSize(), wxSize(std::max(place.width, gadget.GetBestSize().x),
                                               std::max(place.height, gadget.GetBestSize().y)));
        } else {
            EXPECT_EQ(gadget.GetRect(), wxRect(place.x, place.y, place.width, place.height));
        }
        EXPECT_EQ(gadget.GetFont(), FontNormal());
        EXPECT_TRUE(gadget.IsShown());
        // The lookup by id must lead to the same gadget, which also shows that no other window in
        // the editor uses that id.
        EXPECT_EQ(editor.FindWindow(place.id), &gadget);
    }
}

TEST_F(EditorTest, LabelsAndCaptionsInTheLanguageInForce) {
    struct Caption {
        EditorWindowId id;
        const char* english;
        const char* french;
    };
    // A caption may be the same in both languages, as "Zorqa Version" is. The frames and the check
    // boxes must have no caption at all: the names of the systems are labels of their own beside
    // the boxes.
    const Caption captions[] = {
        {LabelUser, "User", "Utilisateur"},
        {LabelVersion, "Zorqa Version", "Zorqa Version"},
        {LabelCategory, "Category", "Cat\xE9gorie"},
        {LabelDescription, "Description", "Description"},
        {LabelLink, "Link", "Lien"},
        {LabelFile, "File (Max 1Mo)", "Fichier (Max 1Mo)"},
        {ButtonChooseFile, "...", "..."},
        {LabelTags, "Tags", "Tags"},
        {LabelCompatibility, "operating system compatibility.", "Compatibilit\xE9 syst\xE8me d'exploitation."},
        {LabelTagWindows, "Window", "Window"},
        {LabelTagLinux, "Linux", "Linux"},
        {LabelTagMac, "Mac OS", "Mac OS"},
        {ButtonSave, "Save", "Sauvegarder"},
        {ButtonCancel, "Cancel", "Abandonner"},
        {DescriptionFrame, "", ""},
        {TagFrame, "", ""},
        {CheckTagWindows, "", ""},
        {CheckTagLinux, "", ""},
        {CheckTagMac, "", ""},
    };
    for (const std::int32_t language : {LanguageEnglish, LanguageFrench}) {
        SCOPED_TRACE(language);
        OpenMain(language);
        EditorWindow& editor = OpenEditor(ButtonNew);
        EXPECT_EQ(FromWx(editor.GetTitle()),
                  language == LanguageEnglish ? "Add a new contribution" : "Ajout d'une contribution");
        for (const Caption& caption : captions) {
            // The trace shows the distance from the first id instead of the id itself, which makes
            // a failing gadget easier to find in the table.
            SCOPED_TRACE(caption.id - LabelUser);
            EXPECT_EQ(FromWx(editor.Gadget(caption.id).GetLabel()),
                      language == LanguageEnglish ? caption.english : caption.french);
        }
        for (const EditorWindowId label : {LabelUser, LabelCategory, LabelCompatibility, LabelTagMac}) {
            EXPECT_EQ(editor.Gadget(label).GetBackgroundColour(), *wxWHITE);
        }
        // The language is handed over when the main window opens, so the second round needs a new
        // window.
        DestroyWindow();
    }
}

TEST_F(EditorTest, ANewFormAsItOpens) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);

    EXPECT_EQ(TextOf(editor, EditUser), "alice");
    EXPECT_FALSE(Text(editor, EditUser).IsEditable());
    EXPECT_EQ(editor.Gadget(EditUser).GetBackgroundColour(), *wxWHITE);
    EXPECT_FALSE(Text(editor, EditFileInfo).IsEditable());
    EXPECT_EQ(editor.Gadget(EditFileInfo).GetBackgroundColour(), *wxWHITE);
    EXPECT_TRUE(Text(editor, EditFile).IsEditable());

    wxChoice& version = Combo(editor, ComboVersion);
    ASSERT_EQ(version.GetCount(), 2u);
    // The older version is the first item and the one selected at the start, so a user who leaves
    // the list alone sends "4.51".
    EXPECT_EQ(version.GetString(0), "4.51");
    EXPECT_EQ(version.GetString(1), "4.60");
    EXPECT_EQ(version.GetSelection(), 0);

    wxChoice& category = Combo(editor, ComboCategory);
    ASSERT_EQ(category.GetCount(), CategoryTable.size());
    // The row number of the list is also the index into CategoryTable. CategoryRow and the row
    // constants above rely on the two keeping the same order.
    for (unsigned int item = 0; item < category.GetCount(); ++item) {
        EXPECT_EQ(FromWx(category.GetString(item)), CategoryTable[item].name) << item;
    }
    EXPECT_EQ(FromWx(category.GetString(TutorialsRow)), "Tutorials");
    EXPECT_EQ(FromWx(category.GetString(GraphicsRow)), "Graphics");
    EXPECT_EQ(FromWx(category.GetString(LinkRow)), "Link");
    EXPECT_EQ(FromWx(category.GetString(XmlRow)), "XML");
    EXPECT_EQ(editor.CategoryRow(), 0);

    wxTextCtrl& longText = Text(editor, EditLongDescription);
    EXPECT_TRUE(longText.IsMultiLine());
    EXPECT_TRUE(longText.HasFlag(wxTE_RICH2));
    EXPECT_TRUE(longText.HasFlag(wxHSCROLL));
    EXPECT_TRUE(Text(editor, EditShortDescription).IsSingleLine());

    const ContributionForm values = editor.Values();
    EXPECT_EQ(values.user, "alice");
    EXPECT_EQ(values.zqversion, "4.51");
    EXPECT_EQ(values.sdescription, "");
    EXPECT_EQ(values.ldescription, "");
    // The link field starts with the beginning of an address, not empty. A typed character is
    // added behind it, as AClickInAFieldPutsTheFocusAndTheTypingThere expects.
    EXPECT_EQ(values.link, "http://");
    EXPECT_EQ(values.file, "");
    EXPECT_EQ(values.filePath, "");
    EXPECT_EQ(values.tags, "");
    // A new form marks Windows alone. This is not what it holds after a change of category, which
    // checks Mac as well.
    EXPECT_TRUE(values.tagWindows);
    EXPECT_FALSE(values.tagLinux);
    EXPECT_FALSE(values.tagMac);
    EXPECT_EQ(FileFieldsEnabled(editor), std::vector<bool>(4, true));
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    EXPECT_TRUE(editor.Gadget(ButtonChooseFile).IsShown());
    EXPECT_TRUE(editor.Gadget(EditFileInfo).IsShown());
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));
}

TEST_F(EditorTest, TabFollowsTheTableAndSkipsTheUser) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    ASSERT_TRUE(Activate(editor));
    ASSERT_TRUE(FocusIn(editor, EditShortDescription));
    wxUIActionSimulator input;
    // Each press is one stop, whatever the toolkit: the drop-down lists and
    // the read-only fields included.
    const auto walk = [&](int modifiers, std::initializer_list<EditorWindowId> order) {
        for (const EditorWindowId next : order) {
            input.Char(WXK_TAB, modifiers);
            EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == &editor.Gadget(next); },
                                  std::chrono::milliseconds(2000)))
                << "expected " << next - LabelUser << ", focus on "
                << (wxWindow::FindFocus() != nullptr ? wxWindow::FindFocus()->GetId() - LabelUser : -1);
            PumpEvents();
        }
    };
    // Starts from the short description. The eleventh press reaches ButtonCancel, and the twelfth
    // wraps round to EditUser, which hands the focus to the short description. The two drop-down
    // lists lie between those two fields in the table and are therefore skipped on the way
    // forward.
    walk(wxMOD_NONE, {EditLongDescription, EditLink, EditFile, ButtonChooseFile, EditFileInfo, EditTags,
                      CheckTagWindows, CheckTagLinux, CheckTagMac, ButtonSave, ButtonCancel,
                      // Round to the top: EditUser passes the focus on.
                      EditShortDescription});
    // Backwards the lists above come first, then EditUser passes it on again.
    walk(wxMOD_SHIFT, {ComboCategory, ComboVersion, EditShortDescription});
    // The wrap above never stops at the lists, so the focus is put on the first of them by hand to
    // show that Tab also goes through them forwards.
    editor.Gadget(ComboVersion).SetFocus();
    ASSERT_TRUE(FocusIn(editor, ComboVersion));
    walk(wxMOD_NONE, {ComboCategory, EditShortDescription});
    // The long description takes no Tab character: Tab leaves it.
    EXPECT_EQ(TextOf(editor, EditLongDescription), "");
}

TEST_F(EditorTest, AClickInAFieldPutsTheFocusAndTheTypingThere) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    ASSERT_TRUE(Activate(editor));
    ASSERT_TRUE(FocusIn(editor, EditShortDescription));
    // The fields inside the description frame first: the frame lies around
    // them, not over them.
    const EditorWindowId fields[] = {EditLink, EditLongDescription, EditShortDescription, EditTags, EditFile};
    // What each field should hold; each text is short, so a click at the
    // centre puts the caret at its end.
    std::vector<std::string> expected;
    for (const EditorWindowId id : fields) expected.push_back(TextOf(editor, id));
    wxUIActionSimulator input;
    for (std::size_t field = 0; field < std::size(fields); ++field) {
        SCOPED_TRACE(fields[field] - LabelUser);
        ClickAt(editor.Gadget(fields[field]));
        EXPECT_TRUE(FocusIn(editor, fields[field]));
        input.Text("q");
        expected[field] += "q";
        EXPECT_TRUE(WaitUntil([&] { return TextOf(editor, fields[field]) == expected[field]; }));
        // All five fields are compared after each key, so a letter that also lands in another
        // field, or lands there instead, is caught in the round that typed it.
        for (std::size_t other = 0; other < std::size(fields); ++other) {
            EXPECT_EQ(TextOf(editor, fields[other]), expected[other]) << fields[other] - LabelUser;
        }
    }
}

TEST_F(EditorTest, WhateverReachesTheUserFieldSendsTheFocusOn) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    ASSERT_TRUE(FocusIn(editor, EditShortDescription));
    // The focus is first taken to another field. It starts on the short description, so without
    // this the test could not tell a focus passed on from one that never moved.
    editor.Gadget(EditTags).SetFocus();
    ASSERT_TRUE(FocusIn(editor, EditTags));

    editor.Gadget(EditUser).SetFocus();
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));

    editor.Gadget(EditLink).SetFocus();
    ASSERT_TRUE(FocusIn(editor, EditLink));
    // Only the mouse event is delivered here, without a focus event of the toolkit, so the field's
    // own handling of the press has to move the focus.
    Fire(editor.Gadget(EditUser), wxEVT_LEFT_DOWN);
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));

    // A real click, and typing: the user stays as it was.
    ASSERT_TRUE(Activate(editor));
    editor.Gadget(EditTags).SetFocus();
    ASSERT_TRUE(FocusIn(editor, EditTags));
    wxUIActionSimulator simulator;
    ClickAt(editor.Gadget(EditUser));
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));
    // The letters must end up in the short description, where the focus went, and not in the
    // read-only user name that was clicked.
    simulator.Text("zz");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(editor, EditShortDescription) == "zz"; }));
    EXPECT_EQ(TextOf(editor, EditUser), "alice");
}

TEST_F(EditorTest, TheOpeningFillsNothingThatCountsButTheFirstFocusDoes) {
    OpenMain();
    // The record has values that differ from those of a new form, so the constructor has to change
    // the version, the category, the description and the marks. None of that may count as a touch
    // by the user.
    EditorWindow& editor = Direct(EditorMode::Edit, [] {
        SelectedContribution selected;
        selected.contributor = "bob";
        selected.zqversion = "4.60";
        selected.category = "Graphics";
        selected.sdescription = "Short";
        selected.tagwindow = "0";
        selected.tagmac = "1";
        return selected;
    }());
    // Read before any event is handled. The focus that the toolkit gives to the first field
    // arrives with the pumping below and sets the flag, so an editor opened in the normal way is
    // dirty before the user types anything.
    EXPECT_FALSE(editor.Dirty());
    PumpEvents();
    EXPECT_TRUE(editor.Dirty());
    Discard(editor);
    EXPECT_EQ(saves + closes, 0);
}

TEST_F(EditorTest, TheGadgetsThatCountAsATouch) {
    struct Case {
        EditorWindowId gadget;
        wxEventType type;
        bool touches;
    };
    // The touch depends on the event, not on a changed value: a focus that comes or goes without
    // any typing counts for these fields. The file name does not count even when its text changes,
    // whereas pressing the button that chooses a file does.
    const Case cases[] = {
        {EditShortDescription, wxEVT_SET_FOCUS, true},
        {EditShortDescription, wxEVT_KILL_FOCUS, true},
        {EditShortDescription, wxEVT_TEXT, true},
        {EditLongDescription, wxEVT_KILL_FOCUS, true},
        {EditLongDescription, wxEVT_TEXT, true},
        {EditLink, wxEVT_SET_FOCUS, true},
        {EditLink, wxEVT_TEXT, true},
        {EditTags, wxEVT_KILL_FOCUS, true},
        {EditTags, wxEVT_TEXT, true},
        {ComboVersion, wxEVT_SET_FOCUS, true},
        {ComboVersion, wxEVT_CHOICE, true},
        {ComboVersion, wxEVT_KILL_FOCUS, true},
        {ComboCategory, wxEVT_KILL_FOCUS, true},
        {ComboCategory, wxEVT_CHOICE, true},
        {ComboCategory, wxEVT_SET_FOCUS, true},
        {CheckTagWindows, wxEVT_CHECKBOX, true},
        {CheckTagLinux, wxEVT_CHECKBOX, true},
        {CheckTagMac, wxEVT_CHECKBOX, true},
        {ButtonChooseFile, wxEVT_BUTTON, true},
        // No handler of their own, or one that leaves the flag alone.
        {EditUser, wxEVT_SET_FOCUS, false},
        {EditUser, wxEVT_LEFT_DOWN, false},
        {EditFile, wxEVT_TEXT, false},
        {EditFile, wxEVT_SET_FOCUS, false},
        {EditFileInfo, wxEVT_KILL_FOCUS, false},
        {LabelTags, wxEVT_LEFT_DOWN, false},
    };
    OpenMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gadget - LabelUser) << " event " << c.type);
        // Every case gets an editor of its own, as the flag does not go back to false. Nothing is
        // pumped between the construction and the check, because the toolkit's first focus would
        // set the flag and hide the effect of the fired event.
        EditorWindow& editor = Direct(EditorMode::New);
        ASSERT_FALSE(editor.Dirty());
        Fire(editor.Gadget(c.gadget), c.type);
        EXPECT_EQ(editor.Dirty(), c.touches);
        Discard(editor);
    }
    // Discard closes an editor without calling either hook, so both counts are still 0 after all
    // the cases.
    EXPECT_EQ(saves + closes, 0);
}

TEST_F(EditorTest, CancelRightAfterOpeningAsksAndCancelKeepsTheForm) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    EXPECT_TRUE(editor.Dirty());
    // Away from the first field, so that the return of the focus to it after the question can be
    // seen.
    editor.Gadget(EditTags).SetFocus();
    ASSERT_TRUE(FocusIn(editor, EditTags));

    fakeUi->answers = {MessageAnswer::Cancel};
    wxCommandEvent press(wxEVT_BUTTON, ButtonCancel);
    Send(editor.Gadget(ButtonCancel), press);

    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    EXPECT_EQ(fakeUi->messages[0].text,
              "This contribution have not been saved yet. Do you want to save it now ?");
    EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::YesNoCancel);
    // The same object, not an equal one: Cancel must keep the open form with what was typed, and
    // the main window stays busy for it.
    EXPECT_EQ(window->editor(), &editor);
    EXPECT_TRUE(editor.IsShown());
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));
    EXPECT_TRUE(session.state.busy);
}

// The desktop's own box, seen as it opens: the window it stands over and its style.
class BoxSeen final : public wxExpectModalBase<wxMessageDialog> {
public:
    BoxSeen(wxWindow*& owner, long& style) : owner_(owner), style_(style) {}

protected:
    // Runs in place of the modal box, so nothing appears and the test does not block. The method
    // is const and can still report what it saw because the members are references to the caller's
    // variables. wxID_CANCEL is the answer that keeps the editor open for the next case.
    int OnInvoked(wxMessageDialog* box) const override {
        owner_ = box->GetParent();
        style_ = box->GetMessageDialogStyle();
        return wxID_CANCEL;
    }

private:
    wxWindow*& owner_;
    long& style_;
};

TEST_F(EditorTest, TheDesktopsBoxStandsOverTheWindowItBelongsTo) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    // The last case asks for no window and expects the active one, so the editor really has to be
    // active before the boxes are opened.
    ASSERT_TRUE(Activate(editor));
    // The fake is kept and put back at the end. The loop uses EXPECT, which does not leave the
    // test early, so a failed comparison still reaches the line that restores it.
    std::unique_ptr<UiServices> fake = InstallUiServices(MakeDesktopUiServices());
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"the closing question", [&] { editor.CloseEditorWindow(); }},
        {"asked by a gadget", [&] {
             Ui().ShowMessage(&editor.Gadget(EditTags), "Information", "text", MessageButtons::Ok);
         }},
        // Asked for no window: the active one.
        {"asked for none", [&] { Ui().ShowMessage(nullptr, "Information", "text", MessageButtons::Ok); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxWindow* owner = nullptr;
        long style = 0;
        wxTEST_DIALOG(c.ask(), BoxSeen(owner, style));
        // In the second case the question comes from a gadget, yet the box must belong to the
        // editor around it, as a box is placed over a whole window.
        EXPECT_EQ(owner, &editor);
        EXPECT_TRUE(style & wxCENTRE);
        EXPECT_EQ(style & wxICON_MASK, wxICON_NONE);
    }
    InstallUiServices(std::move(fake));
    EXPECT_EQ(window->editor(), &editor);
}

TEST_F(EditorTest, NoClosesAndReleasesTheBusyState) {
    OpenMain();
    // A weak reference, because the editor is destroyed during the test. It becomes null by itself
    // where a plain reference would dangle.
    wxWeakRef<EditorWindow> editor(&OpenEditor(ButtonNew));
    fakeUi->answers = {MessageAnswer::No};
    wxCommandEvent press(wxEVT_BUTTON, ButtonCancel);
    Send(editor->Gadget(ButtonCancel), press);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    // The main window lets go of the editor at once, while the object itself goes later, when
    // events are handled. Code that runs in between must not expect the two to happen together.
    EXPECT_EQ(window->editor(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return editor.get() == nullptr; }));
    EXPECT_FALSE(session.state.busy);
    // ButtonNew and ButtonPreferences need no selected row, so they are enabled again as soon as
    // the busy state ends, although no row was clicked here.
    EXPECT_TRUE(Enabled(ButtonNew));
    EXPECT_TRUE(Enabled(ButtonPreferences));
}

TEST_F(EditorTest, YesHandsTheFormToTheOwnersSave) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    fakeUi->answers = {MessageAnswer::Yes};
    wxCommandEvent press(wxEVT_BUTTON, ButtonCancel);
    Send(editor.Gadget(ButtonCancel), press);
    // The empty form fails the save's check: its message follows the
    // question and the form stays as it was, busy.
    ASSERT_EQ(fakeUi->messages.size(), 2u);
    // The second message has a single button and is thus the refusal of the save, not the closing
    // question asked again.
    EXPECT_EQ(fakeUi->messages[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(window->editor(), &editor);
    EXPECT_TRUE(editor.Dirty());
    EXPECT_TRUE(session.state.busy);
}

TEST_F(EditorTest, TheAnswersThroughTheHooks) {
    struct Case {
        const char* name;
        std::optional<MessageAnswer> answer;  // none: the form is closed untouched
        bool closeBox;
        int saves, closes;
        bool staysOpen;
    };
    // Yes leaves the form open because closing it after a save is left to the save hook, and the
    // hook here just counts. No reports the closing once. Cancel calls neither hook. An untouched
    // form closes without a question but reports its closing all the same, so that the owner can
    // end its busy state.
    const Case cases[] = {
        {"Yes at ButtonCancel", MessageAnswer::Yes, false, 1, 0, true},
        {"No at ButtonCancel", MessageAnswer::No, false, 0, 1, false},
        {"Cancel at ButtonCancel", MessageAnswer::Cancel, false, 0, 0, true},
        {"Yes at the close box", MessageAnswer::Yes, true, 1, 0, true},
        {"No at the close box", MessageAnswer::No, true, 0, 1, false},
        {"Cancel at the close box", MessageAnswer::Cancel, true, 0, 0, true},
        {"untouched, ButtonCancel", std::nullopt, false, 0, 1, false},
        {"untouched, close box", std::nullopt, true, 0, 1, false},
    };
    OpenMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saves = closes = 0;
        savedEditor = nullptr;
        fakeUi->messages.clear();
        wxWeakRef<EditorWindow> editor(&Direct(EditorMode::New));
        // Whether events are pumped here decides between the two kinds of case. With an answer,
        // the first focus arrives and makes the form dirty, so the question comes. Without one,
        // the form is closed before that focus and has to be untouched still.
        if (c.answer) {
            PumpEvents();  // the first focus
            ASSERT_TRUE(editor->Dirty());
            fakeUi->answers = {*c.answer};
        }
        if (c.closeBox) {
            // The close box and ButtonCancel must behave alike, which is why each answer appears
            // twice in the table.
            editor->Close();
        } else {
            wxCommandEvent press(wxEVT_BUTTON, ButtonCancel);
            press.SetEventObject(&editor->Gadget(ButtonCancel));
            editor->Gadget(ButtonCancel).ProcessWindowEvent(press);
        }
        PumpEvents();
        EXPECT_EQ(fakeUi->messages.size(), c.answer ? 1u : 0u);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(closes, c.closes);
        if (c.saves > 0) {
            // Checked before the editor is discarded below, after which both pointers would no
            // longer be worth comparing.
            EXPECT_EQ(savedEditor, editor.get());
        }
        EXPECT_EQ(editor.get() != nullptr, c.staysOpen);
        if (editor) Discard(*editor);
    }
}

TEST_F(EditorTest, SaveButtonAndDiscard) {
    OpenMain();
    wxWeakRef<EditorWindow> editor(&Direct(EditorMode::New));
    PumpEvents();
    // The button goes straight to the hook: no question is asked, and the editor does not close
    // itself. The hook's owner decides what becomes of the form.
    Fire(editor->Gadget(ButtonSave), wxEVT_BUTTON);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(savedEditor, editor.get());
    EXPECT_TRUE(fakeUi->messages.empty());

    // Discard asks nothing and tells nothing, touched or not.
    ASSERT_TRUE(editor->Dirty());
    editor->Discard();
    PumpEvents();
    EXPECT_EQ(editor.get(), nullptr);
    EXPECT_TRUE(fakeUi->messages.empty());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(saves, 1);
}

TEST_F(EditorTest, LinkRuleInANewForm) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    // Values in two of the fields that the rule disables. They must survive it, since the rule
    // takes away the use of the fields and not their text.
    Text(editor, EditTags).SetValue("kept");
    Text(editor, EditFile).SetValue("kept.zq");
    Check(editor, CheckTagLinux).SetValue(true);

    ChooseCategory(editor, LinkRow);
    EXPECT_EQ(editor.CategoryRow(), LinkRow);
    EXPECT_EQ(FileFieldsEnabled(editor), std::vector<bool>(4, false));
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, false));
    // The marks, unlike the texts, are cleared: Windows from the opening and Linux from the line
    // above are both gone.
    EXPECT_EQ(Checked3(editor), std::vector<bool>(3, false));
    EXPECT_EQ(TextOf(editor, EditTags), "kept");
    EXPECT_EQ(TextOf(editor, EditFile), "kept.zq");
    // Any event of the combo applies the rule again.
    Fire(editor.Gadget(ComboCategory), wxEVT_KILL_FOCUS);
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, false));

    // Back to another category: everything again, with Mac alone checked.
    ChooseCategory(editor, GraphicsRow);
    EXPECT_EQ(FileFieldsEnabled(editor), std::vector<bool>(4, true));
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    // A new form has no stored marks to return to, so the Linux mark set before Link was chosen is
    // lost and Mac is checked alone. LinkRuleInAnEditedFormGivesBackWhatItTook shows the
    // difference for an existing contribution.
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{false, false, true}));

    // Outside Link every event of the combo checks Mac again, a focus too;
    // Windows and Linux are left as the user set them.
    Check(editor, CheckTagMac).SetValue(false);
    Check(editor, CheckTagWindows).SetValue(true);
    Fire(editor.Gadget(ComboCategory), wxEVT_SET_FOCUS);
    // The category did not change, yet Mac came back although it had just been cleared, while the
    // Windows mark stayed. In a new form, a user's cleared Mac box therefore lasts only until the
    // next event of the category list.
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(editor.CategoryRow(), GraphicsRow);

    // The toolkit's own focus events reach the rule as well.
    Check(editor, CheckTagMac).SetValue(false);
    editor.Gadget(ComboCategory).SetFocus();
    EXPECT_TRUE(WaitUntil([&] { return Check(editor, CheckTagMac).GetValue(); }));
}

TEST_F(EditorTest, LinkRuleInAnEditedFormGivesBackWhatItTook) {
    // Windows and Mac but not Linux, a pattern that neither a new form's opening (Windows alone)
    // nor its rule after Link (Mac alone) would produce. The marks given back below can thus come
    // only from the record.
    Newest().tagwindow = "1";
    Newest().taglinux = "0";
    Newest().tagmac = "1";
    OpenMain();
    ClickRow(0);
    EditorWindow& editor = OpenEditor(ButtonEdit);
    EXPECT_EQ(editor.Mode(), EditorMode::Edit);
    EXPECT_EQ(editor.CategoryRow(), GraphicsRow);
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{true, false, true}));

    ChooseCategory(editor, LinkRow);
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, false));
    EXPECT_EQ(Checked3(editor), std::vector<bool>(3, false));
    EXPECT_FALSE(editor.Gadget(EditTags).IsEnabled());

    // Another category gives back the tags and the boxes with the record's marks.
    ChooseCategory(editor, XmlRow);
    EXPECT_EQ(editor.CategoryRow(), XmlRow);
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    // The marks are those of the record opened, and they return although the boxes were cleared in
    // between.
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(editor.Gadget(EditTags).IsEnabled());
    // The file of an existing contribution stays as it is.
    EXPECT_FALSE(editor.Gadget(EditFile).IsEnabled());

    // From one category other than Link to another, the user's marks stay.
    Check(editor, CheckTagLinux).SetValue(true);
    ChooseCategory(editor, GraphicsRow);
    Fire(editor.Gadget(ComboCategory), wxEVT_KILL_FOCUS);
    // Linux was set by hand and neither the new choice nor the later focus event takes it away. An
    // edited form acts when the category goes to Link or comes from it, not at every event as a
    // new form does.
    EXPECT_EQ(Checked3(editor), std::vector<bool>(3, true));
    const ContributionForm values = editor.Values();
    EXPECT_TRUE(values.tagWindows && values.tagLinux && values.tagMac);
}

TEST_F(EditorTest, AnEditedFormShowsTheSelectedContribution) {
    // These fields are set before OpenMain fills the lists, so that the row clicked below already
    // shows them. The short description has an accented letter and the long one a line break, to
    // show that both reach the form unchanged.
    Newest().contributor = "alice";
    Newest().zqversion = "4.60";
    Newest().sdescription = "D\xE9mo courte";
    Newest().ldescription = "Line 1\nLine 2";
    Newest().zqpostlink = "";
    Newest().file = "demo.zq";
    Newest().tags = "tag1 tag2";
    Newest().tagwindow = "0";
    Newest().taglinux = "1";
    Newest().tagmac = "0";
    OpenMain();
    ClickRow(0);
    EditorWindow& editor = OpenEditor(ButtonEdit);

    // The title is the same as for a new contribution. Mode is what tells the two kinds of form
    // apart.
    EXPECT_EQ(FromWx(editor.GetTitle()), "Add a new contribution");
    EXPECT_EQ(TextOf(editor, EditUser), "alice");
    EXPECT_EQ(Combo(editor, ComboVersion).GetSelection(), 1);
    EXPECT_EQ(editor.CategoryRow(), GraphicsRow);
    EXPECT_EQ(TextOf(editor, EditShortDescription), "D\xE9mo courte");
    EXPECT_EQ(TextOf(editor, EditLongDescription), "Line 1\nLine 2");
    // An empty link replaces the "http://" of a new form.
    EXPECT_EQ(TextOf(editor, EditLink), "");
    EXPECT_EQ(TextOf(editor, EditFile), "demo.zq");
    // The attached file is shown but cannot be changed here, and the button and the path that
    // serve to choose one are hidden. Tags and marks remain open to change.
    EXPECT_FALSE(editor.Gadget(EditFile).IsEnabled());
    EXPECT_FALSE(editor.Gadget(EditFileInfo).IsShown());
    EXPECT_FALSE(editor.Gadget(ButtonChooseFile).IsShown());
    EXPECT_EQ(TextOf(editor, EditTags), "tag1 tag2");
    EXPECT_TRUE(editor.Gadget(EditTags).IsEnabled());
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    EXPECT_EQ(editor.Opened().xmlfile, Newest().xmlfile);
    EXPECT_EQ(editor.Opened().hostfile, Newest().hostfile);
    EXPECT_EQ(editor.Opened().password, "pw");
    EXPECT_TRUE(FocusIn(editor, EditShortDescription));
}

TEST_F(EditorTest, EditFillingOfVersionCategoryAndMarks) {
    struct Case {
        const char* name;
        const char* zqversion;
        const char* category;
        const char* tagwindow;
        const char* taglinux;
        const char* tagmac;
        int versionItem;
        int categoryRow;
        std::vector<bool> checked;
    };
    // The marks are read as numbers from their start, and anything but 0 checks the box. So "2",
    // "-1" and " 7" count, and "1x" does as its leading 1; "x1" has no leading number, "0.9" stops
    // at 0, and an empty mark is 0 too. For version and category, an unknown text selects the
    // first item but an empty one selects none.
    const Case cases[] = {
        {"the first version", "4.51", "Graphics", "1", "0", "0", 0, GraphicsRow, {true, false, false}},
        {"an unknown version shows the first", "5.00", "Graphics", "1", "1", "1", 0, GraphicsRow, {true, true, true}},
        {"no version, no item", "", "Graphics", "0", "0", "0", -1, GraphicsRow, {false, false, false}},
        {"category by name in any case", "4.60", "xml", "", "", "", 1, XmlRow, {false, false, false}},
        {"an unknown category shows the first", "4.60", "C013", "2", "-1", " 7", 1, TutorialsRow,
         {true, true, true}},
        {"no category, no item", "4.60", "", "1x", "x1", "0.9", 1, -1, {true, false, false}},
    };
    OpenMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectedContribution selected;
        selected.contributor = "bob";
        selected.zqversion = c.zqversion;
        selected.category = c.category;
        selected.tagwindow = c.tagwindow;
        selected.taglinux = c.taglinux;
        selected.tagmac = c.tagmac;
        EditorWindow& editor = Direct(EditorMode::Edit, selected);
        EXPECT_EQ(TextOf(editor, EditUser), "bob");
        EXPECT_EQ(Combo(editor, ComboVersion).GetSelection(), c.versionItem);
        // Without a selected item the version is handed on as empty, not as the first one of the
        // list. A contribution that had no version does not get one by being opened.
        EXPECT_EQ(editor.Values().zqversion,
                  c.versionItem < 0 ? "" : c.versionItem == 0 ? "4.51" : "4.60");
        EXPECT_EQ(editor.CategoryRow(), c.categoryRow);
        EXPECT_EQ(Checked3(editor), c.checked);
        // Direct pumps nothing, so a flag set here could come only from the filling itself.
        EXPECT_FALSE(editor.Dirty());
        Discard(editor);
    }
}

TEST_F(EditorTest, EditingALinkContributionKeepsItsFieldsUsable) {
    Newest().category = "C901";  // Link
    Newest().file = "";
    Newest().zqpostlink = "http://zorqa.example/page";
    Newest().tagwindow = "1";
    Newest().taglinux = "0";
    Newest().tagmac = "1";
    OpenMain();
    ClickRow(0);
    EditorWindow& editor = OpenEditor(ButtonEdit);
    EXPECT_EQ(editor.CategoryRow(), LinkRow);
    EXPECT_EQ(TextOf(editor, EditLink), "http://zorqa.example/page");
    EXPECT_FALSE(editor.Gadget(EditFile).IsEnabled());
    EXPECT_FALSE(editor.Gadget(ButtonChooseFile).IsShown());
    EXPECT_FALSE(editor.Gadget(EditFileInfo).IsShown());
    // The Link rule is not applied to the program's own choice.
    EXPECT_TRUE(editor.Gadget(EditTags).IsEnabled());
    // Choosing Link in the list would have disabled these boxes and cleared them. Had the opening
    // done so, saving this contribution unchanged would have lost its marks.
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{true, false, true}));

    // Opening and closing the list on Link, or choosing Link again, changes nothing.
    for (const wxEventType type : std::initializer_list<wxEventType>{wxEVT_SET_FOCUS, wxEVT_COMBOBOX_DROPDOWN,
                                                                     wxEVT_COMBOBOX_CLOSEUP, wxEVT_CHOICE,
                                                                     wxEVT_KILL_FOCUS}) {
        Fire(editor.Gadget(ComboCategory), type);
    }
    // The toolkit's own focus after the fired events, for the same reason: passing through the
    // list must not disturb a contribution that is already a Link.
    editor.Gadget(ComboCategory).SetFocus();
    PumpEvents();
    EXPECT_EQ(editor.CategoryRow(), LinkRow);
    EXPECT_TRUE(editor.Gadget(EditTags).IsEnabled());
    EXPECT_EQ(Enabled3(editor), std::vector<bool>(3, true));
    EXPECT_EQ(Checked3(editor), (std::vector<bool>{true, false, true}));
    const ContributionForm values = editor.Values();
    EXPECT_TRUE(values.tagWindows);
    EXPECT_FALSE(values.tagLinux);
    EXPECT_TRUE(values.tagMac);
}

TEST_F(EditorTest, AnEditedFormKeepsItsContributionWhenAnotherRowIsClicked) {
    OpenMain();
    ClickRow(0);
    EditorWindow& editor = OpenEditor(ButtonEdit);
    // Record 2 is the one in row 0, since the list shows the newest first. Its xmlfile tells it
    // apart in the comparisons below.
    const std::string opened(session.library.Contributions[2].xmlfile);
    ASSERT_EQ(editor.Opened().xmlfile, opened);

    // The list can still be used while the editor is open. SelectContribution then copies the
    // clicked record into session.selected and the details follow, but it leaves the toolbar
    // disabled because the state is busy.
    ClickRow(1);
    EXPECT_EQ(session.selected.xmlfile, session.library.Contributions[1].xmlfile);
    EXPECT_EQ(DetailsTitleText().rfind("Short 1", 0), 0u);
    // The editor has its own copy from the moment it opened. If it read session.selected instead,
    // a save would write the fields of record 2 over record 1.
    EXPECT_EQ(editor.Opened().xmlfile, opened);
    EXPECT_EQ(editor.Opened().sdescription, "Short 2");
    EXPECT_EQ(TextOf(editor, EditShortDescription), "Short 2");
    EXPECT_FALSE(Enabled(ButtonEdit));
    EXPECT_FALSE(Enabled(ButtonNew));
}

TEST_F(EditorTest, ChoosingTheFileToAttach) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is what follows the last separator, and both kinds count whatever the system:
    // "C:\\mixed/dir\\Help File.chm" gives "Help File.chm". A path without a separator is its own
    // name.
    const Case cases[] = {
        {"C:\\work\\demo.zq", "demo.zq"},
        {"/home/alice/src/demo.zqi", "demo.zqi"},
        {"C:\\mixed/dir\\Help File.chm", "Help File.chm"},
        {"bare.pdf", "bare.pdf"},
    };
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fakeUi->chosenFile = c.path;
        Fire(editor.Gadget(ButtonChooseFile), wxEVT_BUTTON);
        // The name goes into the editable field and the whole path into the read-only one, and
        // each new choice replaces both.
        EXPECT_EQ(TextOf(editor, EditFile), c.name);
        EXPECT_EQ(TextOf(editor, EditFileInfo), c.path);
        EXPECT_EQ(editor.Values().file, c.name);
        EXPECT_EQ(editor.Values().filePath, c.path);
    }
    ASSERT_EQ(fakeUi->fileRequests.size(), std::size(cases));
    const FileChoiceRequest& request = fakeUi->fileRequests.back();
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.defaultName, "*.zq");
    // Pairs of a description and its patterns, separated by bars as wx file dialogs take them. One
    // entry may have several patterns, which are separated by semicolons.
    EXPECT_EQ(request.wildcard,
              "Zorqa (*.zq *.zqi)|*.zq;*.zqi|Compress (*.zip)|*.zip|Help (*.chm)|*.chm|Acrobat (*.pdf)|*.pdf");
}

TEST_F(EditorTest, CancellingTheFileRequesterChangesNothingButTouches) {
    OpenMain();
    EditorWindow& editor = Direct(EditorMode::New);
    // ChangeValue sends no text event, unlike SetValue, so the form is certain to be untouched
    // before the button is pressed.
    Text(editor, EditFile).ChangeValue("typed.zq");
    fakeUi->chosenFile.reset();
    ASSERT_FALSE(editor.Dirty());
    Fire(editor.Gadget(ButtonChooseFile), wxEVT_BUTTON);
    EXPECT_EQ(fakeUi->fileRequests.size(), 1u);
    // The press itself is the touch, whatever the requester returns. The closing question will
    // therefore be asked although no file was chosen.
    EXPECT_TRUE(editor.Dirty());
    EXPECT_EQ(TextOf(editor, EditFile), "typed.zq");
    EXPECT_EQ(TextOf(editor, EditFileInfo), "");
    Discard(editor);
}

TEST_F(EditorTest, ValuesAreWhatTheGadgetsHold) {
    OpenMain();
    EditorWindow& editor = OpenEditor(ButtonNew);
    ASSERT_TRUE(Activate(editor));
    ASSERT_TRUE(FocusIn(editor, EditShortDescription));
    wxUIActionSimulator simulator;
    // Typed with real keys, while the texts below are set by the program, so that Values is seen
    // to return both kinds alike.
    simulator.Text("Typed");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(editor, EditShortDescription) == "Typed"; }));

    Text(editor, EditShortDescription).AppendText(ToWx(" \xE9t\xE9"));
    Text(editor, EditLongDescription).SetValue("one\ntwo");
    Text(editor, EditLink).SetValue("http://zorqa.example/?a=1&b=2");
    Text(editor, EditTags).SetValue("t1 t2");
    fakeUi->chosenFile = "/tmp/x/demo.zq";
    Fire(editor.Gadget(ButtonChooseFile), wxEVT_BUTTON);
    // After the choice, which would have overwritten it. The name and the path are separate
    // values: the contribution is sent as "renamed.zq" while the path still leads to demo.zq.
    Text(editor, EditFile).SetValue("renamed.zq");
    Combo(editor, ComboVersion).SetSelection(1);
    ChooseCategory(editor, GraphicsRow);
    Check(editor, CheckTagWindows).SetValue(false);
    Check(editor, CheckTagLinux).SetValue(true);

    const ContributionForm values = editor.Values();
    EXPECT_EQ(values.user, "alice");
    EXPECT_EQ(values.zqversion, "4.60");
    EXPECT_EQ(values.sdescription, "Typed \xE9t\xE9");
    EXPECT_EQ(values.ldescription, "one\ntwo");
    EXPECT_EQ(values.link, "http://zorqa.example/?a=1&b=2");
    EXPECT_EQ(values.file, "renamed.zq");
    EXPECT_EQ(values.filePath, "/tmp/x/demo.zq");
    EXPECT_EQ(values.tags, "t1 t2");
    EXPECT_FALSE(values.tagWindows);
    EXPECT_TRUE(values.tagLinux);
    EXPECT_TRUE(values.tagMac);  // the rule's mark for a category other than Link
    EXPECT_EQ(editor.CategoryRow(), GraphicsRow);
}

TEST_F(EditorTest, EditWithoutASelectedRowIsRefused) {
    OpenMain();
    // Makes sure that the list did not select a row by itself when it was filled, as the test
    // would then open an editor instead of being refused.
    ASSERT_FALSE(window->contributionList().SelectedRow());
    Click(ButtonEdit);
    EXPECT_EQ(window->editor(), nullptr);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].title, "Information");
    EXPECT_EQ(fakeUi->messages[0].text, "Select a contribution !");
    EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::Ok);
    // A refusal has to end the busy state itself, because no window was opened whose closing would
    // do it. Otherwise the toolbar would stay disabled.
    EXPECT_FALSE(session.state.busy);
    EXPECT_TRUE(Enabled(ButtonNew));
    EXPECT_EQ(window->preferencesWindow(), nullptr);
}

TEST_F(EditorTest, WithoutUserOrPasswordThePreferencesOpenInstead) {
    struct Case {
        const char* user;
        const char* password;
        MainGadget button;
    };
    // One empty field is enough for the refusal, and both buttons are covered, since each needs a
    // user to work for.
    const Case cases[] = {
        {"", "pw", ButtonNew},
        {"alice", "", ButtonNew},
        {"", "", ButtonEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.user << "' '" << c.password << "' " << c.button);
        session.preferences.User = c.user;
        session.preferences.Password = c.password;
        fakeUi->messages.clear();
        OpenMain(LanguageFrench);
        // Needed for the ButtonEdit case: without a selected row that button is refused earlier,
        // with a different message and without the preferences.
        ClickRow(0);
        Click(c.button);
        EXPECT_EQ(window->editor(), nullptr);
        ASSERT_EQ(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].title, "information");
        EXPECT_EQ(fakeUi->messages[0].text, "Vous devez renseigner un nom et un mot de passe utilisateur valides");
        EXPECT_NE(window->preferencesWindow(), nullptr);
        // The preferences window ends the busy state when it closes.
        EXPECT_TRUE(session.state.busy);
        DestroyWindow();
    }
}

TEST_F(EditorTest, TheSelectionRefusalComesBeforeTheUserRefusal) {
    session.preferences.User = "";
    OpenMain();
    // Both reasons for a refusal hold here, the missing row and the missing user. Exactly one
    // message may appear, and the preferences must not open for an action that had nothing to work
    // on.
    Click(ButtonEdit);
    ASSERT_EQ(fakeUi->messages.size(), 1u);
    EXPECT_EQ(fakeUi->messages[0].text, "Select a contribution !");
    EXPECT_EQ(window->preferencesWindow(), nullptr);
    EXPECT_FALSE(session.state.busy);
}

// A reload has ended the busy state while the editor was open: a second New
// or Edit asks the open form's question first.
TEST_F(EditorTest, ANewOpeningAsksWhatBecomesOfAnOpenEditor) {
    struct Case {
        const char* name;
        MessageAnswer answer;
        bool replaced;
    };
    // The old form makes way just for a No. Yes tries to save it first, and as its fields are not
    // filled in, the check refuses and the form stays, the same as after Cancel.
    const Case cases[] = {
        {"cancel", MessageAnswer::Cancel, false},
        {"yes, the check refuses", MessageAnswer::Yes, false},
        {"no", MessageAnswer::No, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMain();
        wxWeakRef<EditorWindow> first(&OpenEditor(ButtonNew));
        Text(*first, EditTags).SetValue("typed");
        // Plays the part of the reload: the toolbar works again while the first editor is still
        // open. The row is clicked next, as ButtonEdit would otherwise be refused before the open
        // form is considered.
        window->SetBusy(false);
        ClickRow(0);
        fakeUi->messages.clear();
        fakeUi->answers = {c.answer};
        Click(ButtonEdit);
        PumpEvents();
        // At least one message, not exactly one, because the Yes case also gets the message of the
        // failed check. The question must be the first of them.
        ASSERT_GE(fakeUi->messages.size(), 1u);
        EXPECT_EQ(fakeUi->messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(fakeUi->messages[0].text, "This contribution have not been saved yet. Do you want to save it now ?");
        if (c.replaced) {
            EXPECT_TRUE(WaitUntil([&] { return first.get() == nullptr; }));
            ASSERT_NE(window->editor(), nullptr);
            EXPECT_EQ(window->editor()->Mode(), EditorMode::Edit);
        } else {
            ASSERT_EQ(window->editor(), first.get());
            EXPECT_EQ(TextOf(*first, EditTags), "typed");
            EXPECT_EQ(first->Mode(), EditorMode::New);
            // The form that stayed open makes the main window busy again, although the state had
            // been released before the click.
            EXPECT_TRUE(session.state.busy);
        }
        DestroyWindow();
    }
}

}  // namespace
}  // namespace zqc::test
