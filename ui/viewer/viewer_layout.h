#pragma once
// Where the code viewer's gadgets sit, how they follow the window's size, and
// the address of the server's view page.

#include <string>
#include <string_view>

#include "protocol/server_config.h"

namespace zqc {

/// A gadget's place and size in the viewer's inner area.
struct ViewerRect {
    int x, y, width, height;
    bool operator==(const ViewerRect&) const = default;
};

/// The places at creation, those of the default 500 by 500 inner size.
inline constexpr ViewerRect ViewerTitleAtCreation{5, 15, 490, 22};
inline constexpr ViewerRect ViewerWebAtCreation{5, 40, 490, 400};
inline constexpr ViewerRect ButtonCloseAtCreation{400, 470, 80, 22};

struct ViewerLayout {
    ViewerRect title, web, close;
};

/// The places for an inner size of width by height: the title W - 23 wide,
/// the web view W - 10 by H - 100, the button at W - 100, H - 30; the other
/// values as at creation. Sizes never fall below 1, which the toolkit needs.
ViewerLayout ViewerLayoutFor(int width, int height);

/// "http://" + host (+ ":" + port when not 80) + "/zqc/zqcview.php?&file="
/// + hostfile through EncodeQueryValue.
std::string ViewPageAddress(const ServerConfig& server, std::string_view hostfile);

/// True when address is page (what the viewer was opened on), a fragment of
/// either left aside: a reload of the page stays in the viewer, any other
/// address leaves it.
bool IsSamePage(std::string_view address, std::string_view page);

}  // namespace zqc
