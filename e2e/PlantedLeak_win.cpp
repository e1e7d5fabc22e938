#include "e2e/PlantedLeak_win.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct ALeakPace {
    double hourSeconds;
};

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
void* volatile lastLeak = nullptr;

DWORD WINAPI LeakThread(void* parameter) {
    const double hourSeconds = static_cast<ALeakPace*>(parameter)->hourSeconds;
    const double sliceMs = hourSeconds * 1000.0 / PLANTED_SLICES_PER_HOUR;
    const size_t sliceBytes = static_cast<size_t>(PLANTED_BYTES_PER_HOUR) / PLANTED_SLICES_PER_HOUR;
    const ULONGLONG start = GetTickCount64();
    for (long slice = 1;; ++slice) {
        // Each slice at its time from the start, so that slow slices do not slow the rate.
        const ULONGLONG due = start + static_cast<ULONGLONG>(slice * sliceMs);
        for (ULONGLONG now = GetTickCount64(); now < due; now = GetTickCount64()) {
            // The thread owns windows: it answers what is sent to them while it waits.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(due - now),
                                      QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
        }
        void* block = std::malloc(sliceBytes);
        if (block != nullptr) {
            std::memset(block, 1, sliceBytes);
        }
        lastLeak = block;
        if (slice % PLANTED_SLICES_PER_HOUR == 0) {
            CreateSolidBrush(RGB(slice & 0xFF, 1, 2));
            CreateEventA(nullptr, FALSE, FALSE, nullptr);
            // Message-only: no broadcast reaches it, and nothing shows on the screen.
            CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
        }
    }
}

} // namespace

bool StartPlantedLeak(double hourSeconds) {
    static ALeakPace pace;
    if (!(hourSeconds > 0.0)) {
        return false;
    }
    pace.hourSeconds = hourSeconds;
    HANDLE thread = CreateThread(nullptr, 0, LeakThread, &pace, 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    CloseHandle(thread);
    return true;
}
