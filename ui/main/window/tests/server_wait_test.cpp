/*
 * Checks that WaitForServer runs its callable exactly once, with the busy cursor on during the
 * call and off again afterwards.
 */
#include "ui/main/window/server_wait.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/utils.h>

namespace zqc {
namespace {

TEST(WaitForServer, ShowsTheWaitCursorOnlyDuringTheExchange) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wait", wxPoint(0, 0), wxSize(300, 200));
    frame->Show();
    bool busyInside = false;
    int runs = 0;
    WaitForServer(*frame, [&] {
        busyInside = wxIsBusy();
        ++runs;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(wxIsBusy()) << "the cursor is the usual one again";
    // A shown frame is destroyed, not deleted, because events may still be pending for it.
    frame->Destroy();
}

}  // namespace
}  // namespace zqc
