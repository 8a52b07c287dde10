#pragma once
// Scripted desktop services for GUI tests: message boxes answer from a queue
// and are recorded, requesters return what the test set, the clipboard, the
// paste and the browser only record.

#include "ui/common/ui_services.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zqc::test {

struct ShownMessage {
    std::string title;  ///< Windows-1252
    std::string text;   ///< Windows-1252
    MessageButtons buttons = MessageButtons::Ok;
};

/// What an open-file requester was asked to show.
struct FileChoiceRequest {
    std::string title;
    std::string startPath;
    std::string wildcard;
    std::string defaultName;
};

class FakeUiServices final : public UiServices {
public:
    std::vector<ShownMessage> messages;
    std::vector<FileChoiceRequest> fileRequests;
    std::deque<MessageAnswer> answers;  ///< next answers; Ok, or No for questions, when empty
    std::function<void(const ShownMessage&)> onMessage;  ///< runs while the "box" is up
    std::optional<std::string> chosenFile;
    std::optional<std::string> chosenDirectory;
    std::vector<std::string> clipboard;
    std::vector<std::string> pastes;
    std::vector<std::string> openedAddresses;
    bool runStepsAtOnce = false;  ///< RunOnGuiThread runs the step in the caller
    bool threadsStart = true;     ///< false: StartThread fails as a system without threads left does
    /// When set (the desktop's services), the clipboard and the paste reach
    /// the real desktop as well as being recorded.
    std::unique_ptr<UiServices> desktop;

    MessageAnswer ShowMessage(wxWindow*, const std::string& title, const std::string& text,
                              MessageButtons buttons) override;
    std::optional<std::string> ChooseFile(wxWindow*, const std::string& title, const std::string& startPath,
                                          const std::string& wildcard, const std::string& defaultName) override {
        fileRequests.push_back({title, startPath, wildcard, defaultName});
        return chosenFile;
    }
    std::optional<std::string> ChooseDirectory(wxWindow*, const std::string&, const std::string&) override {
        return chosenDirectory;
    }
    bool SetClipboardText(const std::string& text) override {
        clipboard.push_back(text);
        return desktop ? desktop->SetClipboardText(text) : true;
    }
    bool PasteIntoEditor(const std::string& editorHandle) override {
        pastes.push_back(editorHandle);
        return desktop ? desktop->PasteIntoEditor(editorHandle) : true;
    }
    bool OpenWebAddress(const std::string& address) override {
        if (!IsWebAddress(address)) {
            return false;
        }
        openedAddresses.push_back(address);
        return true;
    }
    void RunOnGuiThread(std::function<void()> step) override;
    bool StartThread(std::function<void()> work) override {
        return threadsStart && UiServices::StartThread(std::move(work));
    }
};

/// Installs a FakeUiServices for the lifetime of the scope and restores the
/// previous services afterwards.
class ScopedFakeUi {
public:
    ScopedFakeUi();
    ~ScopedFakeUi();
    ScopedFakeUi(const ScopedFakeUi&) = delete;
    ScopedFakeUi& operator=(const ScopedFakeUi&) = delete;

    FakeUiServices& operator*() { return *fake_; }
    FakeUiServices* operator->() { return fake_; }

private:
    FakeUiServices* fake_;
    std::unique_ptr<UiServices> previous_;
};

}  // namespace zqc::test
