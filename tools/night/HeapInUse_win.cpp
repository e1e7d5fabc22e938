#include "tools/night/HeapInUse_win.h"

#include <windows.h>

namespace {

// More heaps than a process of ours has; the list lives on the stack, so that taking it
// allocates nothing from the heaps it walks.
constexpr DWORD MAX_HEAPS = 256;

} // namespace

bool HeapInUse(double& bytes) {
    HANDLE heaps[MAX_HEAPS];
    const DWORD count = GetProcessHeaps(MAX_HEAPS, heaps);
    if (count == 0 || count > MAX_HEAPS) {
        return false;
    }
    bytes = 0;
    for (DWORD i = 0; i < count; ++i) {
        // Locked, so that another thread's allocation cannot move the blocks under the walk.
        if (!HeapLock(heaps[i])) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                bytes += static_cast<double>(entry.cbData);
            }
        }
        HeapUnlock(heaps[i]);
    }
    return true;
}
