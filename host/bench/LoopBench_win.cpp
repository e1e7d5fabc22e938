// Measures the frame loop's own cost per pass and the cost of one WindowProc dispatch, on the
// real AScrSaver in a test window. Prints nanoseconds per operation.
#include <windows.h>

#include <cstdio>

#include "host/FrameTiming.h"
#include "host/ScrSaver_win.h"

namespace {

// Counts the loop's passes: with a draw interval of 0 every empty pass calls Draw.
class PassCounter : public AScrSaver {
public:
    using AScrSaver::AScrSaver;
    int Draw() override {
        ++passes;
        return 0;
    }
    long long passes = 0;
};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

void CALLBACK StopRun(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    theSaver->Close();
}

template <typename F> double NanosecondsPerCall(int count, F call) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) {
        call();
    }
    QueryPerformanceCounter(&end);
    return Seconds(start, end) * 1e9 / count;
}

} // namespace

int main() {
    PassCounter saver(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    theSaver = &saver;
    if (saver.Run() != 0) {
        std::printf("no window\n");
        return 1;
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    HWND window = saver.hWnd;

    // 1. The real MessageLoop for two seconds: empty passes with a trivial Draw each.
    saver.updateInterval = 1e12;
    saver.drawInterval = 0.0;
    SetTimer(nullptr, 0, 2000, StopRun);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    saver.MessageLoop();
    QueryPerformanceCounter(&end);
    std::printf("MessageLoop, empty pass (+ trivial Draw):   %8.1f ns/pass (%lld passes)\n",
                Seconds(start, end) * 1e9 / static_cast<double>(saver.passes), saver.passes);

    // 2. One empty pass with nothing due, as the loop makes it.
    MSG message;
    DWORD lastUpdate = GetTickCount(), lastDraw = lastUpdate;
    volatile bool sink = false;
    double pass = NanosecondsPerCall(2000000, [&] {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DueCalls due = CallsDue(GetTickCount(), lastUpdate, lastDraw, 1e12, 1e12);
            sink = due.update || due.draw;
        }
    });
    std::printf("Empty pass, nothing due (same steps):       %8.1f ns/pass\n", pass);

    // 3. WindowProc dispatch: a mouse move to the position already seen (no effect).
    saver.running = true;
    saver.mode = rmFullScreen; // so the mouse-move rule runs
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    saver.mouseMoves = 0;
    double direct = NanosecondsPerCall(
        2000000, [&] { saver.WindowProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); });
    double sent = NanosecondsPerCall(
        1000000, [&] { SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); });
    MSG move{window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {0, 0}};
    double dispatched = NanosecondsPerCall(1000000, [&] { DispatchMessageA(&move); });
    double defaulted = NanosecondsPerCall(1000000, [&] { SendMessageA(window, WM_NULL, 0, 0); });
    std::printf("WindowProc called directly (repeat move):   %8.1f ns/call\n", direct);
    std::printf("DispatchMessageA -> SaverWndProc (move):    %8.1f ns/call\n", dispatched);
    std::printf("SendMessageA -> SaverWndProc (move):        %8.1f ns/call\n", sent);
    std::printf("SendMessageA WM_NULL (default handling):    %8.1f ns/call\n", defaulted);
    std::printf("(mouse moves counted: %d)\n", saver.mouseMoves);
    saver.mode = rmTestWindow;
    theSaver = nullptr;
    DestroyWindow(window);
    return sink ? 0 : 0;
}
