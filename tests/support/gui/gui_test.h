#pragma once
// Helpers for tests that run the real toolkit (under Xvfb in CI).

#include <chrono>
#include <functional>

namespace zqc::test {

/// Handles pending events (and the steps handed to the GUI thread) until none
/// is left, at most for limit.
void PumpEvents(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

/// Handles events until done() is true or limit has passed; returns done().
bool PumpEventsUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace zqc::test
