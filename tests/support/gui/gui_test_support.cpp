/*
 * Lets GUI tests run without a user: message boxes are answered from a queue, and the pump
 * functions turn the toolkit's event loop by hand. A step passed to CallAfter waits until events
 * are handled, so a test that leaves runStepsAtOnce false has to pump before it checks the step's
 * effect.
 */
#include "tests/support/gui/fake_ui_services.h"
#include "tests/support/gui/gui_test.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <thread>

namespace zqc::test {

MessageAnswer FakeUiServices::ShowMessage(wxWindow*, const std::string& title, const std::string& text,
                                          MessageButtons buttons) {
    messages.push_back({title, text, buttons});
    // Runs before the queue is looked at, so the callback can still add the answer for this very
    // box.
    if (onMessage) {
        onMessage(messages.back());
    }
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

void FakeUiServices::RunOnGuiThread(std::function<void()> step) {
    if (runStepsAtOnce) {
        step();
    } else if (wxTheApp != nullptr) {
        wxTheApp->CallAfter(std::move(step));
    }
}

ScopedFakeUi::ScopedFakeUi() {
    auto fake = std::make_unique<FakeUiServices>();
    // Taken before the move, since the installed services own the fake from then on.
    fake_ = fake.get();
    previous_ = InstallUiServices(std::move(fake));
}

ScopedFakeUi::~ScopedFakeUi() { InstallUiServices(std::move(previous_)); }

void PumpEvents(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // A few rounds: handling one event often queues the next (size, paint, CallAfter).
    for (int quietRounds = 0; quietRounds < 3 && std::chrono::steady_clock::now() < end;) {
        // Three quiet rounds in a row end the wait: after quiet, quiet, handled the count is 0
        // again and three more are needed.
        bool handled = false;
        if (wxTheApp != nullptr) {
            while (wxTheApp->Pending()) {
                wxTheApp->Dispatch();
                handled = true;
                if (std::chrono::steady_clock::now() >= end) {
                    break;
                }
            }
            wxTheApp->ProcessPendingEvents();
            // ProcessIdle stands first because || would skip the call once handled is true.
            handled = wxTheApp->ProcessIdle() || handled;
            // Hands the toolkit's requests to the X server and the window
            // manager (mapping, maximising, stay-on-top), which Dispatch alone
            // may leave queued.
            wxTheApp->Yield(true);
        }
        if (handled) {
            quietRounds = 0;
        } else {
            ++quietRounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // A condition that already holds returns without handling events; at the deadline done() is
    // asked one last time.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return done();
        }
        if (wxTheApp != nullptr) {
            while (wxTheApp->Pending()) {
                wxTheApp->Dispatch();
            }
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxTheApp->Yield(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zqc::test
