/*
 * Stateless helpers that compute gadget rectangles from the inner size, build the page address and
 * compare addresses with it.
 */
#include "ui/viewer/viewer_layout.h"

#include <algorithm>

#include "protocol/transport.h"
#include "protocol/wire_format.h"

namespace zqc {

ViewerLayout ViewerLayoutFor(int width, int height) {
    const auto size = [](int value) { return std::max(value, 1); };
    ViewerLayout layout{ViewerTitleAtCreation, ViewerWebAtCreation, ButtonCloseAtCreation};
    layout.title.width = size(width - 23);
    layout.web.width = size(width - 10);
    layout.web.height = size(height - 100);
    // Positions are not clamped as sizes are: a width of 20 puts the button at x = -80, outside
    // the window.
    layout.close.x = width - 100;
    layout.close.y = height - 30;
    return layout;
}

std::string ViewPageAddress(const ServerConfig& server, std::string_view hostfile) {
    // Only the name is encoded, so an "&" inside it becomes "%26" and cannot start another
    // parameter.
    return "http://" + HostHeaderValue(server) + std::string(ViewPath) + QueryMark + "&" + std::string(ViewFileKey) + "=" +
           EncodeQueryValue(hostfile);
}

bool IsSamePage(std::string_view address, std::string_view page) {
    // Without a "#", find gives npos and substr keeps the whole text.
    const auto withoutFragment = [](std::string_view text) { return text.substr(0, text.find('#')); };
    // An empty page matches nothing; otherwise "" or "#x" would count as the same page.
    return !page.empty() && withoutFragment(address) == withoutFragment(page);
}

}  // namespace zqc
