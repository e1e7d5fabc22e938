#include "tools/night/tests/PlantedLeak_win.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct ALeakPace {
    double objectHourSeconds;
};

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
void* volatile lastLeak = nullptr;

DWORD WINAPI LeakThread(void* parameter) {
    const double objectMs = static_cast<ALeakPace*>(parameter)->objectHourSeconds * 1000.0;
    const double sliceMs = PLANTED_BYTES_HOUR_SECONDS * 1000.0 / PLANTED_SLICES_PER_HOUR;
    const size_t sliceBytes = static_cast<size_t>(PLANTED_BYTES_PER_HOUR) / PLANTED_SLICES_PER_HOUR;
    const ULONGLONG start = GetTickCount64();
    long slices = 0;
    long objects = 0;
    for (;;) {
        // Each leak at its time from the start, so that slow ones do not slow the rate.
        const ULONGLONG nextSlice = start + static_cast<ULONGLONG>((slices + 1) * sliceMs);
        const ULONGLONG nextObject = start + static_cast<ULONGLONG>((objects + 1) * objectMs);
        const ULONGLONG due = nextSlice < nextObject ? nextSlice : nextObject;
        for (ULONGLONG now = GetTickCount64(); now < due; now = GetTickCount64()) {
            // The thread owns windows: it answers what is sent to them while it waits.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(due - now),
                                      QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
        }
        if (due == nextSlice) {
            ++slices;
            void* block = std::malloc(sliceBytes);
            if (block != nullptr) {
                std::memset(block, 1, sliceBytes);
            }
            lastLeak = block;
        }
        if (due == nextObject) {
            ++objects;
            CreateSolidBrush(RGB(objects & 0xFF, 1, 2));
            CreateEventA(nullptr, FALSE, FALSE, nullptr);
            // Message-only: no broadcast reaches it, and nothing shows on the screen.
            CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
        }
    }
}

} // namespace

bool StartPlantedLeak(double objectHourSeconds) {
    static ALeakPace pace;
    if (!(objectHourSeconds > 0.0)) {
        return false;
    }
    pace.objectHourSeconds = objectHourSeconds;
    HANDLE thread = CreateThread(nullptr, 0, LeakThread, &pace, 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    CloseHandle(thread);
    return true;
}
