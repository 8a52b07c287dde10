/*
 * Holds the one replaceable service object, which Ui makes on first use if none is installed.
 */
#include "ui/common/ui_services.h"

#include "core/text.h"

#include <system_error>
#include <thread>
#include <utility>

namespace zqc {
namespace {

std::unique_ptr<UiServices>& Installed() {
    static std::unique_ptr<UiServices> services;
    return services;
}

}  // namespace

bool UiServices::StartThread(std::function<void()> work) {
    try {
        // Detached, since destroying a joinable std::thread would terminate the program.
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

UiServices& Ui() {
    std::unique_ptr<UiServices>& services = Installed();
    if (!services) {
        services = MakeDesktopUiServices();
    }
    return *services;
}

// References from Ui stay valid only while the caller keeps the returned object.
std::unique_ptr<UiServices> InstallUiServices(std::unique_ptr<UiServices> services) {
    return std::exchange(Installed(), std::move(services));
}

bool IsWebAddress(const std::string& address) {
    for (const char c : address) {
        // Where char is signed, 0xE9 would be negative and pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    const std::string_view text(address);
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() > scheme.size() && EqualsIgnoreAsciiCase(text.substr(0, scheme.size()), scheme)) {
            return true;
        }
    }
    return false;
}

}  // namespace zqc
