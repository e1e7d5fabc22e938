#include "host/WindowHandle_win.h"

AWindowFacts FactsOf(HWND window) {
    AWindowFacts facts;
    // HWND_MESSAGE itself is no window: IsWindow turns it away here.
    if (window == nullptr || !IsWindow(window)) {
        return facts;
    }
    facts.exists = true;
    const HWND desktop = GetDesktopWindow();
    facts.isDesktop = window == desktop;
    // The top-level ancestor of an ordinary window hangs under the desktop; that of a message-only
    // window under the message-only parent, which has no public handle to compare with.
    facts.isMessageOnly =
        !facts.isDesktop && GetAncestor(GetAncestor(window, GA_ROOT), GA_PARENT) != desktop;
    RECT client{};
    if (GetClientRect(window, &client)) {
        facts.clientWidth = client.right - client.left;
        facts.clientHeight = client.bottom - client.top;
    }
    return facts;
}

HWND UsableWindow(HWND window, RunMode mode) {
    return IsUsableWindow(FactsOf(window), mode) ? window : nullptr;
}
