/*
 * Routes process exit and message boxes through two global hooks, falling back to std::exit and
 * MessageBoxA while a hook is null.
 */
#include "framework/core/win32/AppSeams.h"

#include <cstdlib>

namespace {
TEndProcessHook gEndProcessHook = nullptr;
TMessageBoxHook gMessageBoxHook = nullptr;
}  // namespace

void EndProcess(int exitCode) {
    if (gEndProcessHook) {
        gEndProcessHook(exitCode);
        return;
    }
    std::exit(exitCode);
}

// The returned hook lets a caller put the earlier one back afterwards, so overrides can nest.
TEndProcessHook SetEndProcessHook(TEndProcessHook hook) {
    TEndProcessHook previous = gEndProcessHook;
    gEndProcessHook = hook;
    return previous;
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (gMessageBoxHook) return gMessageBoxHook(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    TMessageBoxHook previous = gMessageBoxHook;
    gMessageBoxHook = hook;
    return previous;
}
