#pragma once
// A main window over a session of its own, for the GUI tests: records built in
// the test, the preferences file in a temporary directory, the message boxes
// and the browser answered by the fake desktop services.

#include <gtest/gtest.h>

#include <wx/window.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "tests/support/list_records.h"
#include "tests/support/gui/fake_ui_services.h"
#include "ui/common/session.h"
#include "ui/main/window/main_window.h"

namespace zqc {

/// A gadget in a failure's message: its place in the table.
inline std::ostream& operator<<(std::ostream& out, MainGadget gadget) { return out << static_cast<int>(gadget); }

}  // namespace zqc

namespace zqc::test {

// The gadgets by their names alone, as the tests read best.
using enum MainGadget;

/// A record created at 1300000000 + stamp seconds, for Windows, Linux and Mac,
/// of the Graphics category, with a text file.
RecordText MakeRecord(int stamp);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// records holds records 0 to count-1 (oldest first), loaded into the library.
    void FillRecords(int count);
    /// Loads records into session.library when there are any, so that the
    /// test's changes to them show (Open, FillLists and ClickRow do it first).
    void LoadRecords();

    /// Opens the window (French unless language says otherwise) and lets the
    /// first size event arrive.
    MainWindow& Open(std::int32_t language = 1);
    /// Yields to the toolkit until done() or limit; returns done(). Unlike
    /// PumpEvents it also sends the toolkit's requests to the window manager.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    /// Waits until the window manager has framed topLevel with its outer
    /// top-left corner at place, then handles what follows.
    void WaitUntilPlaced(wxWindow& topLevel, wxPoint place);
    /// Closes the window as the title bar's close button would.
    void CloseWindow();
    /// Destroys the window without its close handling (between the cases of a
    /// table; the next case opens a window of its own).
    void DestroyWindow();
    /// Loads the list as start-up does: the category list, the list from
    /// session.server, the contributor combo.
    void LoadFromServer();

    /// Fills the category list, the combo and the contribution list from the
    /// library (records loaded first) as a list load does.
    void FillLists();

    /// Sends event to window as the toolkit would and handles what follows.
    void Send(wxWindow& window, wxEvent& event);
    void Click(MainGadget button);
    void SetCheck(MainGadget box, bool checked);
    void ChooseContributor(int row);
    void ChooseCategory(int row);
    void ClickRow(long row);

    /// The record index shown at each row, top first.
    std::vector<int> ShownRecords() const;
    bool Enabled(MainGadget gadget) const;
    std::string ToolTip(MainGadget gadget) const;
    /// What DetailsTitle shows; empty when there is none.
    std::string DetailsTitleText() const;
    /// A gadget's place and size relative to the window's inner area.
    wxRect InnerRect(MainGadget gadget) const;

    ScopedFakeUi fakeUi;
    Session session;
    std::vector<RecordText> records;  ///< what LoadRecords puts in the library
    MainWindow* window = nullptr;
    std::filesystem::path directory;
};

}  // namespace zqc::test
