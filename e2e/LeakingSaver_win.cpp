// A stand-in for the saver that leaks on purpose, for the night's self-test: a full-screen
// window of the saver's class that keeps a brush on every display change, a hidden window on
// every unlock, and 32 KiB of touched memory on every display-state notification (whose setting
// it reads, as the saver does). It draws as the saver does, a frame every 40 ms (here a grey bar
// that moves over black), and ends on a key.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "host/ScrSaver_win.h"

namespace {

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
void* volatile lastLeak = nullptr;

void LeakMemory(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        std::memset(block, 1, bytes);
    }
    lastLeak = block;
}

LRESULT CALLBACK LeakingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DISPLAYCHANGE:
        CreateSolidBrush(RGB(1, 2, 3));
        break;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_UNLOCK) {
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr);
        }
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_POWERSETTINGCHANGE &&
            reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam)->DataLength == sizeof(DWORD)) {
            LeakMemory(32768);
        }
        break;
    case WM_TIMER: {
        // A grey bar that moves a little every frame over black: any two frames differ.
        static int frame = 0;
        RECT client;
        GetClientRect(hwnd, &client);
        const int x = (frame++ * 16) % (client.right > 64 ? client.right - 64 : 1);
        RECT bar{x, 0, x + 64, client.bottom};
        HDC dc = GetDC(hwnd);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        ReleaseDC(hwnd, dc);
        break;
    }
    case WM_KEYDOWN:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LeakingProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = SAVER_WINDOW_CLASS;
    RegisterClassA(&wc);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, SAVER_WINDOW_CLASS, "", WS_POPUP | WS_VISIBLE, left, top,
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                        nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    SetTimer(window, 1, 40, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
