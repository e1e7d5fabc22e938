// Linked into every program that tools/monitors-run.sh runs as a test: before the first test, waits
// until Wine lists the monitors of the run's layout (ZEPHIROL_MONITORS). A Wine session that has
// just started may still answer from the display cache of the session before it (another layout,
// or one screen) until its desktop process has read the stand-in's heads; a test that read the
// monitors then would test the wrong layout. Without ZEPHIROL_MONITORS (the single display) there
// is nothing to wait for.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tools/monitors/PromisedMonitors.h"

namespace {

constexpr DWORD SETTLE_DEADLINE_MS = 30000;

BOOL CALLBACK CollectRect(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<AScreenRect>*>(data)->push_back(
        {rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

std::vector<AScreenRect> ListedMonitors() {
    std::vector<AScreenRect> rects;
    EnumDisplayMonitors(nullptr, nullptr, CollectRect, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

AScreenRect VirtualScreenRect() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::string Text(const std::vector<AScreenRect>& rects) {
    std::string text;
    for (const AScreenRect& r : rects) {
        text += (text.empty() ? "" : " ") + std::to_string(r.left) + "," + std::to_string(r.top) +
                "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    return text;
}

class ALayoutSettled : public testing::Environment {
public:
    void SetUp() override {
        char layout[1024] = {};
        if (GetEnvironmentVariableA("ZEPHIROL_MONITORS", layout, sizeof layout) == 0) {
            return;
        }
        const std::optional<std::vector<AScreenRect>> promised = PromisedMonitors(layout);
        ASSERT_TRUE(promised.has_value()) << "ZEPHIROL_MONITORS=\"" << layout << "\" is no layout";
        AScreenRect box = promised->front();
        for (const AScreenRect& r : *promised) {
            box = BoundingBox(box, r);
        }
        std::vector<AScreenRect> listed;
        AScreenRect screen;
        const DWORD start = GetTickCount();
        do {
            listed = ListedMonitors();
            screen = VirtualScreenRect();
            if (listed == *promised && screen == box) {
                return;
            }
            Sleep(50);
        } while (GetTickCount() - start < SETTLE_DEADLINE_MS);
        FAIL() << "Wine did not take the monitors of the layout within "
               << SETTLE_DEADLINE_MS / 1000 << " s: it lists " << Text(listed)
               << " (virtual screen " << Text({screen}) << "), the layout " << layout
               << " promises " << Text(*promised) << " (virtual screen " << Text({box}) << ")";
    }
};

testing::Environment* const layoutSettled = testing::AddGlobalTestEnvironment(new ALayoutSettled);

} // namespace
