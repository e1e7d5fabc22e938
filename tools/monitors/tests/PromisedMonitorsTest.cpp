// The monitors that the harness promises for a layout: the mapping from X heads to Windows
// rectangles that tools/monitors-run.sh describes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/monitors/PromisedMonitors.h"

namespace {

// Writes each rectangle as left,top-right,bottom, joined by spaces, or "none" when parsing failed,
// so negative corners read like "-1400,-100--120,924".
std::string Text(const std::optional<std::vector<AScreenRect>>& rects) {
    if (!rects) {
        return "none";
    }
    std::string text;
    for (const AScreenRect& r : *rects) {
        text += (text.empty() ? "" : " ") + std::to_string(r.left) + "," + std::to_string(r.top) +
                "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    return text;
}

TEST(PromisedMonitors, LayoutsAsWindowsListsThem) {
    // Each malformed layout trips a different check: a missing offset leaves sscanf two fields, a
    // zero width and a negative X fail the range test, and "+0x" leaves unread text.
    const struct {
        const char* layout;
        const char* monitors;
    } cases[] = {
        {"1920x1080+0+0", "0,0-1920,1080"},
        {"1920x1080+0+0,1280x1024+1920+0", "0,0-1920,1080 1920,0-3200,1024"},
        {"1920x1080+1280+768,1280x1024+0+768,1024x768+1600+0",
         "0,0-1920,1080 -1280,0-0,1024 320,-768-1344,0"},
        {"1920x1080+1400+100,1280x1024+0+0,1600x900+3420+300",
         "0,0-1920,1080 -1400,-100--120,924 2020,200-3620,1100"},
        {"1920x1080+0+0,1920x1080+0+0,1280x1024+1920+0", "0,0-1920,1080 1920,0-3200,1024"},
        {"", "none"},
        {"1920x1080", "none"},
        {"1920x1080+0+0,", "none"},
        {"1920x1080+0+0x", "none"},
        {"0x1080+0+0", "none"},
        {"1920x1080+-5+0", "none"},
    };
    for (const auto& c : cases) {
        // The trace names the failing layout, since the expected text alone does not identify
        // which case broke.
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(Text(PromisedMonitors(c.layout)), c.monitors);
    }
}

} // namespace
