/*
 * Starts a program (the saver by default) as a child process, waits for its visible window, grabs
 * rectangles of the screen, measures them (lit share, lit blobs, pixels changed between two grabs)
 * and sends synthetic key and mouse input. SaverProcess carries a started flag and the process
 * information that StartProgram fills; WaitForExit and Kill read them, and the destructor ends a
 * child still running before closing both handles. Waits run this thread's message loop, so
 * windows it owns keep answering. Two captures compare only when they have the same pixel count.
 */
#include "e2e/ScreenProbe_win.h"

#include <cstdlib>
#include <utility>

namespace {

// The build hands over a Unix path; Wine maps the Unix root to drive Z:.
std::string WindowsPath(std::string path) {
    // Only an absolute path gets the drive: "/tmp/a.scr" becomes "Z:\tmp\a.scr", while a relative
    // path only has its slashes turned.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

struct FindData {
    DWORD processId;
    const char* className;
    const char* title;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first window of the process whose class matches
// ignoring case and, when a title is given, whose text matches exactly with case.
BOOL CALLBACK FindProc(HWND hwnd, LPARAM lParam) {
    auto* data = reinterpret_cast<FindData*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != data->processId) {
        return TRUE;
    }
    char cls[128] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, data->className) != 0) {
        return TRUE;
    }
    if (data->title != nullptr) {
        char text[256] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        if (lstrcmpA(text, data->title) != 0) {
            return TRUE;
        }
    }
    data->found = hwnd;
    return FALSE;
}

} // namespace

SaverProcess::~SaverProcess() {
    // Kill comes first, so the handles are closed only after the child has ended or had its 5 s to
    // end.
    Kill();
    if (started) {
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
}

bool SaverProcess::WaitForExit(DWORD ms, DWORD* exitCode) const {
    // A wait of 0 just polls. False both when nothing was started and on timeout, and exitCode is
    // then left as the caller set it.
    if (!started || WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0) {
        return false;
    }
    if (exitCode != nullptr) {
        GetExitCodeProcess(info.hProcess, exitCode);
    }
    return true;
}

void SaverProcess::Kill() {
    if (started && !WaitForExit(0)) {
        // 99 is the exit code of a killed child. The wait gives it time to go before the
        // destructor closes its handles.
        TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 5000);
    }
}

bool StartSaver(const std::string& args, SaverProcess& process) {
    return StartProgram(ZEPHIROL_SCR_PATH, args, process);
}

bool StartProgram(const std::string& program, const std::string& args, SaverProcess& process) {
    // The program is quoted so that spaces in its path survive, but args are appended as they are,
    // so callers quote their own.
    std::string command = "\"" + WindowsPath(program) + "\"";
    if (!args.empty()) {
        command += " " + args;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // CreateProcessA may write into the command line, hence the writable buffer from data().
    process.started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &process.info) != FALSE;
    return process.started;
}

HWND WaitForWindow(const SaverProcess& process, const char* className, const char* title,
                   DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        FindData data{process.info.dwProcessId, className, title, nullptr};
        EnumWindows(FindProc, reinterpret_cast<LPARAM>(&data));
        // A matching window that is not yet visible keeps the loop waiting. Even with ms 0 one
        // search is made.
        if (data.found != nullptr && IsWindowVisible(data.found)) {
            return data.found;
        }
        PumpFor(50);
    } while (GetTickCount() - start < ms);
    return nullptr;
}

Capture CaptureScreen(const RECT& rect) {
    Capture capture;
    capture.width = rect.right - rect.left;
    capture.height = rect.bottom - rect.top;
    capture.pixels.assign(static_cast<size_t>(capture.width) * capture.height, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    // A negative height gives top-down rows, so pixels[y * width + x] matches the screen position.
    info.bmiHeader.biHeight = -capture.height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, rect.left, rect.top, SRCCOPY);
    // The bits are read directly after this, so the copy must have finished first.
    GdiFlush();
    const auto* src = static_cast<const std::uint32_t*>(bits);
    for (size_t i = 0; i < capture.pixels.size(); ++i) {
        // The top byte is cleared so that comparisons see colour only.
        capture.pixels[i] = src[i] & 0x00FFFFFFu;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

namespace {
bool Lit(std::uint32_t p, int threshold) {
    // Each channel is tested on its own: a pixel with one channel at 200 is lit at threshold 100
    // even if the others are 0.
    return static_cast<int>((p >> 16) & 0xFF) > threshold ||
           static_cast<int>((p >> 8) & 0xFF) > threshold || static_cast<int>(p & 0xFF) > threshold;
}
} // namespace

// Flood fill with its own stack over the 8 neighbours. A pixel is marked when pushed, so it is
// counted in one blob only. Small blobs stay marked but are not counted: a lit 3x3 square with
// minArea 10 gives 0.
int CountBlobs(const Capture& c, int threshold, int minArea) {
    std::vector<char> seen(c.pixels.size(), 0);
    std::vector<std::pair<int, int>> stack;
    int blobs = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            size_t i = static_cast<size_t>(y) * c.width + x;
            if (seen[i] || !Lit(c.pixels[i], threshold)) {
                continue;
            }
            int area = 0;
            stack.assign(1, {x, y});
            seen[i] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++area;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) {
                            continue;
                        }
                        size_t j = static_cast<size_t>(ny) * c.width + nx;
                        if (!seen[j] && Lit(c.pixels[j], threshold)) {
                            seen[j] = 1;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            }
            if (area >= minArea) {
                ++blobs;
            }
        }
    }
    return blobs;
}

double LitFraction(const Capture& c, int threshold) {
    if (c.pixels.empty()) {
        return 0.0;
    }
    long lit = 0;
    for (std::uint32_t p : c.pixels) {
        lit += Lit(p, threshold) ? 1 : 0;
    }
    return static_cast<double>(lit) / static_cast<double>(c.pixels.size());
}

long DifferentPixels(const Capture& a, const Capture& b) {
    if (a.pixels.size() != b.pixels.size()) {
        // -1 stands for captures of different sizes. SaverSoak counts any result of 0 or less as a
        // sample without new frames.
        return -1;
    }
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return n;
}

void SendKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = vk;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

void SendMouseMoveTo(int x, int y) {
    // Absolute coordinates run from 0 to 65535 across the virtual screen (every monitor); round up
    // so that the platform's mapping back to pixels lands on exactly (x, y) and one call makes one
    // move.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // This is a ceiling division. On a 1920-wide screen at left 0, x 1919 gives ceil(1919 * 65536
    // / 1920) = 65502, and x 0 gives 0.
    in.mi.dx = ((x - left) * 65536 + w - 1) / w;
    in.mi.dy = ((y - top) * 65536 + h - 1) / h;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &in, sizeof(INPUT));
}

void SendClick(int x, int y) {
    SendMouseMoveTo(x, y);
    INPUT in[2] = {};
    in[0].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].type = INPUT_MOUSE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The sleep keeps the loop from spinning. At least one pass is made even for ms 0.
        Sleep(10);
    } while (GetTickCount() - start < ms);
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        // done is tested before the deadline, so a condition already true returns true even with
        // ms 0. Each wait is 20 ms, so the deadline can be overrun by about that much.
        if (done()) {
            return true;
        }
        if (GetTickCount() - start >= ms) {
            return false;
        }
        PumpFor(20);
    }
}
