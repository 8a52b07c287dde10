#pragma once
// The few services that talk to the user or to other programs outside the
// program's own windows: message boxes, file and directory requesters, the
// clipboard, the paste into the IDE's editor, opening a web address, and the
// hand-off of work to the GUI thread. The desktop versions are installed at
// start-up; tests install a scripted fake instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class wxWindow;

namespace zqc {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

class UiServices {
public:
    virtual ~UiServices() = default;

    /// A modal message box over parent; title and text are Windows-1252.
    virtual MessageAnswer ShowMessage(wxWindow* parent, const std::string& title, const std::string& text,
                                      MessageButtons buttons) = 0;

    /// An open-file requester for one existing file, starting in startPath with
    /// defaultName typed in, offering wildcard's filters ("label|patterns|...",
    /// the first preselected; every file when empty); the current directory is
    /// left as it is. The chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> ChooseFile(wxWindow* parent, const std::string& title,
                                                  const std::string& startPath,
                                                  const std::string& wildcard = std::string(),
                                                  const std::string& defaultName = std::string()) = 0;

    /// A directory requester; the chosen directory, or nothing when cancelled.
    virtual std::optional<std::string> ChooseDirectory(wxWindow* parent, const std::string& title,
                                                       const std::string& startPath) = 0;

    /// Puts plain text on the clipboard (GUI thread only); false when refused.
    virtual bool SetClipboardText(const std::string& text) = 0;

    /// Has the IDE's editor window, named by its handle text, paste the clipboard.
    virtual bool PasteIntoEditor(const std::string& editorHandle) = 0;

    /// Hands a web address to the desktop's default handler; false when not handed on.
    virtual bool OpenWebAddress(const std::string& address) = 0;

    /// Runs step on the GUI thread between two events, in the order of the calls.
    /// Safe to call from any thread.
    virtual void RunOnGuiThread(std::function<void()> step) = 0;

    /// Runs work on a thread of its own, which nobody waits for; false when
    /// the system gives no thread (work has not run).
    virtual bool StartThread(std::function<void()> work);
};

/// The services in force; the desktop ones unless others were installed.
UiServices& Ui();

/// Replaces the services in force; returns the previous ones.
std::unique_ptr<UiServices> InstallUiServices(std::unique_ptr<UiServices> services);

/// The real desktop services, on wxWidgets and the platform.
std::unique_ptr<UiServices> MakeDesktopUiServices();

/// True for an address that may be handed to the desktop: scheme http or https
/// (any letter case) followed by "://" and something more, and no control
/// character or blank anywhere.
bool IsWebAddress(const std::string& address);

}  // namespace zqc
