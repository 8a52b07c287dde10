#pragma once
// What the program asks of the toolkit underneath wxWidgets (GTK here, the
// Windows controls there).

#include <chrono>
#include <functional>

class wxIconBundle;
class wxTopLevelWindow;

namespace zqc {

/// Sets the font system reading the installed fonts, on a thread of its own
/// (fontconfig's cache, under Pango), while the toolkit opens the display and
/// loads its theme: the first text measured then does not wait for it. A
/// no-op on Windows. Call before the toolkit starts, on the GUI thread.
void StartFontLoading();

/// Makes every scroll bar of the program show at all times: GTK's overlay
/// scroll bars stay hidden until the pointer comes near, so a list would not
/// show that it has more rows. A no-op where scroll bars always show
/// (Windows). Call once the toolkit has started, before the first window.
void ShowScrollBarsAlways();

/// True when the toolkit shows scroll bars at all times (after ShowScrollBarsAlways).
bool ScrollBarsAlwaysShown();

/// Turns the toolkit's animations off until ResumeAnimationsAfter: while the
/// main window first comes up, they would only fade each of its controls from
/// the unfocused look to the focused one, drawing the window again and again.
/// A no-op where animations are already off, or where the toolkit has none
/// (Windows). Call once the toolkit has started.
void PauseAnimations();

/// Gives the animations back delay from now (the desktop's setting again), when
/// PauseAnimations turned them off.
void ResumeAnimationsAfter(std::chrono::milliseconds delay);

/// True while the toolkit animates (false where it has no animations).
bool AnimationsOn();

/// Makes bundle the icon of every window the program opens from now on that
/// sets none of its own (GTK's default icon list); a no-op on Windows, where
/// the program file's icon serves.
void UseAsDefaultIcon(const wxIconBundle& bundle);

/// Handles the window events (not the user's input) until window, just shown,
/// has been drawn on the screen, or limit has passed, or stopEarly (when
/// given) is true; true when it was drawn.
/// Start-up calls it before the list load, which holds the GUI thread while
/// the server answers: without it a slow server leaves a blank window.
bool WaitUntilDrawn(wxTopLevelWindow& window, std::chrono::milliseconds limit,
                    const std::function<bool()>& stopEarly = {});

}  // namespace zqc
