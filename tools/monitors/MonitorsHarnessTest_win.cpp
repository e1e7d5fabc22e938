// The multi-monitor harness (tools/monitors-run.sh) under Wine: for the layout the run was
// started with, the platform reports the monitors that the layout's mapping promises, a window
// over the virtual screen reaches every monitor's pixels, and the pointer reaches every monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
    const char* layout;         // as the harness got it, in X coordinates, the primary first
    std::vector<RECT> monitors; // Windows rectangles in enumeration order, the primary first
    RECT virtualScreen;
};

// Every layout that tools/monitors/CMakeLists.txt runs this program under.
const std::vector<LayoutCase>& Cases() {
    static const std::vector<LayoutCase> cases = {
        // Side by side, the secondary shorter.
        {"1920x1080+0+0,1280x1024+1920+0",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {0, 0, 3200, 1080}},
        // One secondary left of the primary, one above it: negative coordinates, and the virtual
        // screen's top-left corner on no monitor.
        {"1920x1080+1280+768,1280x1024+0+768,1024x768+1600+0",
         {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}, {320, -768, 1344, 0}},
         {-1280, -768, 1920, 1080}},
        // A portrait primary, a landscape secondary beside its middle.
        {"1080x1920+0+0,1920x1080+1080+420",
         {{0, 0, 1080, 1920}, {1080, 420, 3000, 1500}},
         {0, 0, 3000, 1920}},
        // Three heights with gaps between them, the primary in the middle.
        {"1920x1080+1400+100,1280x1024+0+0,1600x900+3420+300",
         {{0, 0, 1920, 1080}, {-1400, -100, -120, 924}, {2020, 200, 3620, 1100}},
         {-1400, -100, 3620, 1100}},
        // An L: the primary at the corner, one monitor above it, one to its right.
        {"1920x1080+0+1080,1920x1080+0+0,1920x1080+1920+1080",
         {{0, 0, 1920, 1080}, {0, -1080, 1920, 0}, {1920, 0, 3840, 1080}},
         {0, -1080, 3840, 1080}},
        // Mirrored heads (the same rectangle twice) are one monitor.
        {"1920x1080+0+0,1920x1080+0+0,1280x1024+1920+0",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {0, 0, 3200, 1080}},
    };
    return cases;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::vector<std::string> Texts(const std::vector<RECT>& rects) {
    std::vector<std::string> texts;
    for (const RECT& r : rects) {
        texts.push_back(Text(r));
    }
    return texts;
}

struct Monitor {
    HMONITOR handle;
    RECT rect;
};

BOOL CALLBACK CollectMonitor(HMONITOR handle, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back({handle, *rect});
    return TRUE;
}

std::vector<Monitor> EnumerateMonitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Dispatches this thread's messages until `done` holds or about three seconds have passed; Wine
// hands a window's drawing to X while it processes messages.
template <typename Done> bool PumpUntil(Done done) {
    for (int round = 0; round < 150; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        if (done()) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

class MonitorsHarness : public testing::Test {
protected:
    void SetUp() override {
        char layout[512] = {};
        GetEnvironmentVariableA("ZEPHIROL_MONITORS", layout, sizeof layout);
        for (const LayoutCase& c : Cases()) {
            if (layout == std::string(c.layout)) {
                expected = &c;
            }
        }
        ASSERT_NE(expected, nullptr)
            << "no case for ZEPHIROL_MONITORS=\"" << layout
            << "\"; run through tools/monitors-run.sh with a listed layout";
    }

    const LayoutCase* expected = nullptr;
};

TEST_F(MonitorsHarness, MonitorsAreTheLayoutsInOrderWithThePrimaryFirst) {
    const std::vector<Monitor> monitors = EnumerateMonitors();
    std::vector<RECT> enumerated;
    for (const Monitor& m : monitors) {
        enumerated.push_back(m.rect);
    }
    ASSERT_EQ(Texts(expected->monitors), Texts(enumerated));
    for (size_t i = 0; i < monitors.size(); ++i) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoA(monitors[i].handle, &info));
        EXPECT_EQ(Text(monitors[i].rect), Text(info.rcMonitor)) << "monitor " << i;
        EXPECT_EQ(i == 0, (info.dwFlags & MONITORINFOF_PRIMARY) != 0) << "monitor " << i;
    }
}

TEST_F(MonitorsHarness, VirtualScreenIsTheBoundingBoxAndScreenIsThePrimary) {
    const RECT virtualScreen = {
        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EXPECT_EQ(Text(expected->virtualScreen), Text(virtualScreen));
    const RECT& primary = expected->monitors.front();
    EXPECT_EQ(primary.right - primary.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(primary.bottom - primary.top, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(MonitorsHarness, PointsFindTheirMonitorAndGapsFindNone) {
    for (const RECT& r : expected->monitors) {
        for (const POINT& p : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}}) {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            GetMonitorInfoA(MonitorFromPoint(p, MONITOR_DEFAULTTONULL), &info);
            EXPECT_EQ(Text(r), Text(info.rcMonitor)) << "monitor at " << p.x << "," << p.y;
        }
    }
    // The virtual screen's corners that lie on no monitor of the layout.
    const RECT& v = expected->virtualScreen;
    for (const POINT& p : {POINT{v.left, v.top}, POINT{v.right - 1, v.top},
                           POINT{v.left, v.bottom - 1}, POINT{v.right - 1, v.bottom - 1}}) {
        bool onMonitor = false;
        for (const RECT& r : expected->monitors) {
            onMonitor = onMonitor || PtInRect(&r, p);
        }
        if (!onMonitor) {
            EXPECT_EQ(MonitorFromPoint(p, MONITOR_DEFAULTTONULL), nullptr) << p.x << "," << p.y;
        }
    }
}

TEST_F(MonitorsHarness, WindowOverTheVirtualScreenReachesEveryMonitor) {
    const RECT& v = expected->virtualScreen;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "MonitorsHarnessWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, v.left, v.top,
                                  v.right - v.left, v.bottom - v.top, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(Text(v), Text(placed));

    // Each monitor's area of the client gets a colour of its own; the screen must show it at the
    // monitor's corners and centre.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    ASSERT_LE(expected->monitors.size(), std::size(colours));
    HDC dc = GetDC(window);
    for (size_t i = 0; i < expected->monitors.size(); ++i) {
        RECT area = expected->monitors[i];
        OffsetRect(&area, -v.left, -v.top);
        HBRUSH brush = CreateSolidBrush(colours[i]);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    ReleaseDC(window, dc);
    GdiFlush();

    HDC screen = GetDC(nullptr);
    auto probes = [&](auto check) {
        for (size_t i = 0; i < expected->monitors.size(); ++i) {
            const RECT& r = expected->monitors[i];
            for (const POINT& p : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1},
                                   POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}}) {
                check(i, p, GetPixel(screen, p.x, p.y));
            }
        }
    };
    PumpUntil([&] {
        bool all = true;
        probes([&](size_t i, POINT, COLORREF seen) { all = all && seen == colours[i]; });
        return all;
    });
    probes([&](size_t i, POINT p, COLORREF seen) {
        EXPECT_EQ(colours[i], seen) << "monitor " << i << " at " << p.x << "," << p.y;
    });
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST_F(MonitorsHarness, PointerReachesEveryMonitor) {
    for (const RECT& r : expected->monitors) {
        for (const POINT& p : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}}) {
            ASSERT_TRUE(SetCursorPos(p.x, p.y));
            POINT at{};
            GetCursorPos(&at);
            EXPECT_EQ(p.x, at.x) << "in " << Text(r);
            EXPECT_EQ(p.y, at.y) << "in " << Text(r);
        }
    }
}

} // namespace
