// The code viewer as the program opens it outside Windows: from the module
// built beside the program, resolved against the program's own code.

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "protocol/tests/protocol_test_support.h"
#include "tests/support/loopback_server.h"
#include "ui/common/session.h"
#include "ui/common/wx_text.h"
#include "ui/viewer/viewer_layout.h"
#include "ui/viewer/window/viewer_opener.h"
#include "ui/viewer/window/viewer_window.h"

namespace zqc {
namespace {

TEST(ViewerModule, OpensTheSelectedContributionsPageAndGivesWayToTheNextViewer) {
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>code</p>"));
    Session session;
    session.server = Loopback(server.Port());
    session.selected.file = "demo.zq";
    session.selected.sdescription = "A demo";
    session.selected.hostfile = "C1300000000.000.bin";
    int closedRuns = 0;

    ViewerWindow* first = OpenViewer(nullptr, session, [&] { ++closedRuns; });
    ASSERT_NE(first, nullptr) << "the module beside the program loads";
    EXPECT_EQ(first->PageAddress(), ViewPageAddress(session.server, session.selected.hostfile));
    EXPECT_NE(FromWx(first->title().GetLabel()).find("demo.zq"), std::string::npos);

    // The second opening reuses the loaded module.
    ReplaceViewer(*first);
    session.selected.hostfile = "C1300000060.000.bin";
    ViewerWindow* second = OpenViewer(nullptr, session, [&] { ++closedRuns; });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->PageAddress(), ViewPageAddress(session.server, "C1300000060.000.bin"));
    second->CloseViewerWindow();
    EXPECT_EQ(closedRuns, 1) << "a replaced viewer ends without its callback";
}

}  // namespace
}  // namespace zqc
