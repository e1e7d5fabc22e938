/*
 * Turns away missing, desktop and message-only handles first; only a preview then checks client
 * size.
 */
#include "host/WindowHandle.h"

bool IsUsableWindow(const AWindowFacts& facts, RunMode mode) {
    if (!facts.exists || facts.isDesktop || facts.isMessageOnly) {
        return false;
    }
    if (mode == rmPreview) {
        // Both sides must be positive, so a 0 x 300 parent counts as missing.
        return facts.clientWidth > 0 && facts.clientHeight > 0;
    }
    return true;
}
