#include "ui/app/start_up.h"

#include <chrono>
#include <cstdlib>
#include <future>

#include "core/language.h"
#include "core/password_store.h"
#include "core/preferences.h"
#include "platform/desktop.h"
#include "platform/tcp.h"
#include "protocol/list.h"
#include "ui/app/program_icon.h"
#include "ui/app/server_choice.h"
#include "ui/app/toolkit.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/main/window/main_window.h"

namespace zqc {

namespace {

// Long enough for a window manager to frame the window; a display that takes
// longer still gets the list, only without the window drawn first.
constexpr std::chrono::milliseconds FirstDrawLimit{2000};
// From the end of the start-up until the toolkit's animations are back.
constexpr std::chrono::milliseconds AnimationPause{1000};

std::optional<std::string> ServerVariable() {
    const char* value = std::getenv("ZQC_SERVER");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

MainWindow& StartUp(Session& session, const StartUpOptions& options) {
    // ProgramVersion is fixed when the program is built (core/version.h).
    platform::ShowWindowContentsWhileDragging();
    ShowScrollBarsAlways();
    PauseAnimations();
    DecodeIcons();
    // Its result is not looked at: a failed start shows up as an unreachable server.
    platform::StartNetwork();
    CreateFonts();

    session.passwordStore = options.passwordStore;
    session.preferences.FilePath = PreferencesFilePath();
    ReadPreferences(session.preferences,
                    options.passwordStore != nullptr ? *options.passwordStore : DefaultPasswordStore());

    // The server is fixed here rather than before the pictures: its setting may
    // come from the preferences file. Nothing reaches the server before the list load.
    const ServerChoice server = ChooseServer(options.server, ServerVariable(), session.preferences.Server);
    session.server = server.server;

    SetCurrentLanguage(session.preferences.Language);
    ResolveLanguage();
    session.preferences.Language = CurrentLanguage();

    if (server.settingIsBad) {
        Ui().ShowMessage(nullptr, "Information", BadServerSettingText(server.setting), MessageButtons::Ok);
    }

    // The list exchange needs no window: it runs while the window is built, so
    // that a server that has answered by then has its list in the first drawing.
    std::future<ExchangeResult> listExchange = StartListExchange(session.server, session.timeouts);
    auto* window = new MainWindow(session);
    // The window manager reads the icons (the large sizes weigh hundreds of
    // kilobytes) as it maps the window: given once the window is up, they do
    // not hold back its first drawing.
    window->CallAfter([window] { UseProgramIcon(*window); });
    window->ApplyLanguage();
    // All counts are still 0; FillCategoryList puts the category table in place.
    window->FillCategoryList();
    window->ShowBusyWindow(true, "");
    // The load holds the GUI thread until the server has answered: a window
    // still waiting is drawn first, or a slow server would leave it blank. An
    // answer that comes before that drawing is in the first one.
    const auto answered = [&listExchange] { return ExchangeAnswered(listExchange); };
    if (!answered()) WaitUntilDrawn(*window, FirstDrawLimit, answered);
    window->LoadContributionList(std::move(listExchange));
    window->FillContributorCombo();
    window->SelectTopContribution();
    // Long enough for the first drawings and the window's first activation.
    ResumeAnimationsAfter(AnimationPause);
    return *window;
}

}  // namespace zqc
