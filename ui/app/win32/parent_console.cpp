#include "ui/app/parent_console.h"

#include <windows.h>

#include <cstdio>

namespace zqc {

namespace {

bool HasStandardHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void AttachParentConsole() {
    // A handle that is already there (a redirection to a file or a pipe) is
    // kept: the console would take the output away from it.
    const bool hasOutput = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool hasError = HasStandardHandle(STD_ERROR_HANDLE);
    if ((hasOutput && hasError) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!hasOutput) {
        (void)std::freopen("CONOUT$", "w", stdout);
    }
    if (!hasError) {
        (void)std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace zqc
