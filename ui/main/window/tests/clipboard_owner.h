#pragma once
// Who holds the X clipboard, for tests that must show the program left it alone.

namespace zqc::test {

/// The X window that owns the CLIPBOARD selection now; 0 when none does.
unsigned long ClipboardOwner();

}  // namespace zqc::test
