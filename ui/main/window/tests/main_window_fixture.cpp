#include "ui/main/window/tests/main_window_fixture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/app.h>

#include <thread>

#include "core/language.h"
#include "tests/support/gui/gui_test.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/wx_text.h"
#include "ui/main/window/contribution_list_view.h"

namespace zqc::test {

// The stamp goes into the file names and texts, while the date field is the same for every record.
// For stamp 7 the names start with C1300000007, the file is demo7.txt and the short text "Short
// 7".
RecordText MakeRecord(int stamp) {
    RecordText record;
    const std::string time = std::to_string(1300000000 + stamp);
    record.xmlfile = "C" + time + ".000.xml";
    record.hostfile = "C" + time + ".000.bin";
    record.file = "demo" + std::to_string(stamp) + ".txt";
    record.date = 1300000000;
    record.contributor = "alice";
    record.password = "pw";
    record.zqversion = "4.60";
    record.sdescription = "Short " + std::to_string(stamp);
    record.ldescription = "Long " + std::to_string(stamp);
    record.category = "C013";  // Graphics
    record.tagwindow = "1";
    record.taglinux = "1";
    record.tagmac = "1";
    return record;
}

// Earlier records and any edits to them are dropped. Record i gets stamp i, so a record's index,
// its age and its texts all carry the same number.
void MainWindowTest::FillRecords(int count) {
    records.clear();
    for (int i = 0; i < count; ++i) records.push_back(MakeRecord(i));
    LoadRecords();
}

void MainWindowTest::LoadRecords() {
    // With no records the library is left alone, so that what a server load put there survives a
    // later Open or ClickRow. The test:: prefix is needed because this member hides the free
    // function of the same name.
    if (!records.empty()) test::LoadRecords(session.library, records);
}

void MainWindowTest::SetUp() {
    // Fonts and icons are made once per process and shared by all tests, and they must exist
    // before the first window is built.
    static bool started = false;
    if (!started) {
        CreateFonts();
        DecodeIcons();
        started = true;
    }
    // The process id keeps test programs that run side by side apart, and the test name separates
    // the tests within one. Whatever an earlier run left under the same name is removed next.
    directory =
        std::filesystem::temp_directory_path() / ("zqc-mw-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    session.preferences.FilePath = (directory / "zqc.prefs").string();
    session.preferences.PostShow = 0;
    session.preferences.MainX = 0;
    session.preferences.MainY = 0;
    session.preferences.MainWidth = 800;
    session.preferences.MainHeight = 600;
    session.server.host = "127.0.0.1";
}

void MainWindowTest::TearDown() {
    if (window != nullptr) DestroyWindow();
    // With an error code passed in, a failed removal does not throw, so leftovers in the temporary
    // directory cannot fail a test that passed.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

MainWindow& MainWindowTest::Open(std::int32_t language) {
    LoadRecords();
    session.preferences.Language = language;
    // The language is set in the preferences and as the current one before the window is built, so
    // that both agree when ApplyLanguage runs.
    SetCurrentLanguage(language);
    window = new MainWindow(session);
    window->ApplyLanguage();
    // Without a running event loop the toolkit keeps the map request to
    // itself until something yields, and the window manager never sees it.
    // The window manager frames the window in steps; wait for the frame to
    // sit at the remembered place.
    const wxPoint place(session.preferences.MainX, session.preferences.MainY);
    // The result is not checked: after three seconds the test goes on even if the window manager
    // never framed the window.
    WaitUntil(
        [this, place] {
            return window->IsShownOnScreen() && window->GetPosition() == place &&
                   window->ClientToScreen(wxPoint(0, 0)) != place;
        },
        std::chrono::milliseconds(3000));
    PumpEvents();
    return *window;
}

// The condition is tested before the first yield, so one that already holds costs no wait. At the
// limit it is asked once more, and the short sleep keeps the loop from taking the processor.
bool MainWindowTest::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void MainWindowTest::WaitUntilPlaced(wxWindow& topLevel, wxPoint place) {
    // The frame arrives in steps: it stands at place once the inner area has
    // moved off the corner, inside the frame.
    WaitUntil([&] {
        return topLevel.IsShownOnScreen() && topLevel.GetPosition() == place &&
               topLevel.ClientToScreen(wxPoint(0, 0)) != place;
    });
    PumpEvents();
}

void MainWindowTest::CloseWindow() {
    wxWindow* closing = window;
    // The member is cleared before the close starts, so TearDown does not destroy the same window
    // a second time.
    window = nullptr;
    closing->Close();
    PumpEvents();
}

void MainWindowTest::DestroyWindow() {
    // The toolkit deletes a top-level window later, when it is idle, and not within this call.
    // PumpEvents gives it the chance to do so.
    window->Destroy();
    window = nullptr;
    PumpEvents();
}

void MainWindowTest::LoadFromServer() {
    window->FillCategoryList();
    window->LoadContributionList();
    // The combo comes last because its names are taken from the library that the load has just
    // filled.
    window->FillContributorCombo();
    PumpEvents();
}

void MainWindowTest::FillLists() {
    LoadRecords();
    window->FillCategoryList();
    window->FillContributorCombo();
    window->FillContributionList(CategoryRowAll);
    PumpEvents();
}

void MainWindowTest::Send(wxWindow& target, wxEvent& event) {
    // Handlers that ask which gadget sent the event get their answer from here. The event is
    // handled within the next call, so a local object of the caller is enough.
    event.SetEventObject(&target);
    target.ProcessWindowEvent(event);
    PumpEvents();
}

void MainWindowTest::Click(MainGadget button) {
    wxWindow* gadget = window->FindWindow(IdOf(button));
    ASSERT_NE(gadget, nullptr);
    wxCommandEvent press(wxEVT_BUTTON, IdOf(button));
    Send(*gadget, press);
}

void MainWindowTest::SetCheck(MainGadget box, bool checked) {
    auto* check = static_cast<wxCheckBox*>(window->FindWindow(IdOf(box)));
    check->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, IdOf(box));
    event.SetInt(checked ? 1 : 0);
    Send(*check, event);
}

void MainWindowTest::ChooseContributor(int row) {
    wxChoice& combo = window->contributorCombo();
    combo.SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, IdOf(ComboContributor));
    event.SetInt(row);
    Send(combo, event);
}

void MainWindowTest::ChooseCategory(int row) {
    wxListBox& list = window->categoryList();
    list.SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, IdOf(ListCategories));
    event.SetInt(row);
    Send(list, event);
}

void MainWindowTest::ClickRow(long row) {
    LoadRecords();
    ContributionListView& list = window->contributionList();
    list.SelectRow(row);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, IdOf(ListContributions));
    event.m_itemIndex = row;
    Send(list, event);
}

std::vector<int> MainWindowTest::ShownRecords() const {
    std::vector<int> shown;
    const ContributionListView& list = window->contributionList();
    // Indexes start at 0, so a row without a record appears as -1 and fails a comparison instead
    // of being skipped.
    for (long row = 0; row < list.GetItemCount(); ++row) shown.push_back(list.RecordIndexOfRow(row).value_or(-1));
    return shown;
}

bool MainWindowTest::Enabled(MainGadget gadget) const { return window->FindWindow(IdOf(gadget))->IsEnabled(); }

std::string MainWindowTest::ToolTip(MainGadget gadget) const {
    return FromWx(window->FindWindow(IdOf(gadget))->GetToolTipText());
}

std::string MainWindowTest::DetailsTitleText() const {
    wxWindow* title = window->Gadget(MainGadget::DetailsTitle);
    return title == nullptr ? std::string() : FromWx(title->GetLabel());
}

wxRect MainWindowTest::InnerRect(MainGadget gadget) const {
    wxWindow* found = window->FindWindow(IdOf(gadget));
    EXPECT_EQ(found->GetParent(), &window->content());
    return found->GetRect();
}

}  // namespace zqc::test
