#pragma once
// The stand-in for the IDE's editor, run by a test on the X server in
// DISPLAY: a separate program with one GTK text view that pastes on Ctrl+V.
// The test hands its window id to the paste (ZQ_TOOL_Scintilla) and reads
// back what the text view holds.

#include <chrono>
#include <string>
#include <sys/types.h>

namespace zqc::test {

class EditorStandIn {
public:
    /// Starts the program and waits up to limit until its window is mapped;
    /// Started() tells whether it came up, Failure() why not.
    explicit EditorStandIn(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    /// Stops the program (as Stop()) and removes its files.
    ~EditorStandIn();
    EditorStandIn(const EditorStandIn&) = delete;
    EditorStandIn& operator=(const EditorStandIn&) = delete;

    /// True once the window is mapped and its ids are known.
    bool Started() const { return windowId_ != 0; }
    /// Why the program did not start; empty when it did.
    const std::string& Failure() const { return failure_; }

    /// The X id of the top-level window (0 when not started).
    unsigned long WindowId() const { return windowId_; }
    /// The X id of the text view's own window, inside the top-level.
    unsigned long InnerWindowId() const { return innerWindowId_; }
    /// WindowId() in decimal, as the IDE publishes it in ZQ_TOOL_Scintilla.
    std::string Handle() const { return std::to_string(windowId_); }

    /// The text view's whole text (UTF-8) as last written by the program;
    /// it writes after each change, so poll this while the paste's clipboard
    /// owner keeps handling its events.
    std::string Text() const;

    /// Ends the program (SIGTERM, SIGKILL if it does not end within 5 s) and
    /// returns its final text. Later calls return the same text.
    std::string Stop();

private:
    pid_t pid_ = -1;
    std::string directory_;
    std::string textFile_;
    std::string finalText_;
    std::string failure_;
    unsigned long windowId_ = 0;
    unsigned long innerWindowId_ = 0;
};

}  // namespace zqc::test
