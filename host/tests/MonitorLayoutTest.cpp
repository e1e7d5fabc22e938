/*
 * Checks PlanMonitorLayout against tables of monitors as reported, each a rectangle plus a primary
 * flag. Each case gives the expected bounding window and the expected scenes, with the primary's
 * scene first. Check runs the planner on one case and compares window and scenes as text, so a
 * failure prints in the same notation the table uses. The expected scenes pin down the placement
 * rule: each scene's offset is its monitor's corner minus the window's top-left, so negative
 * desktop coordinates become non-negative ones. The last test repeats one monitor at the origin
 * over several sizes, both flagged and unflagged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/MonitorLayout.h"

namespace {

// A rectangle as "left,top-right,bottom", a scene as "WIDTHxHEIGHT@X,Y": failures read as the
// expected table.
std::string Text(const AScreenRect& r) {
    // Right and bottom are printed as given, not turned into a size, so an empty or inverted
    // window shows up as such; {0, 0, 1920, 1080} reads "0,0-1920,1080".
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::vector<std::string> Texts(const std::vector<ASceneArea>& scenes) {
    std::vector<std::string> texts;
    for (const ASceneArea& s : scenes) {
        // The strings keep the planner's order, so comparing vectors also checks the order. The
        // primary's scene comes first and the rest follow in the order their monitors were listed,
        // as the "two flagged" case shows.
        texts.push_back(std::to_string(s.width) + "x" + std::to_string(s.height) + "@" +
                        std::to_string(s.x) + "," + std::to_string(s.y));
    }
    return texts;
}

// One table row. Each monitor is written as {rect, flag}, and a row that leaves out the flag
// leaves that monitor unflagged.
struct LayoutCase {
    const char* name;
    std::vector<AMonitor> monitors;
    AScreenRect window;
    std::vector<std::string> scenes; // the primary's first
};

void Check(const LayoutCase& c) {
    SCOPED_TRACE(c.name);
    const AMonitorLayout layout = PlanMonitorLayout(c.monitors);
    EXPECT_EQ(Text(c.window), Text(layout.window));
    EXPECT_EQ(c.scenes, Texts(layout.scenes));
    // An empty expected list must come with IsEmpty and a non-empty one without it. The refused
    // cases also expect an all-zero window, so both parts of an empty layout are checked.
    EXPECT_EQ(c.scenes.empty(), layout.IsEmpty());
}

// Fills the flag slot of a monitor to mark it primary; rows without it take the default.
constexpr bool P = true; // primary

TEST(PlanMonitorLayout, DesktopLayouts) {
    // Scene positions are offsets from the window's top-left. In the negative-coordinates case the
    // window starts at -1280,-768, so the primary at 0,0 lands at 1280,768 and the monitor at
    // 320,-768 lands at 1600,0.
    const LayoutCase cases[] = {
        {"one monitor", {{{0, 0, 1920, 1080}, P}}, {0, 0, 1920, 1080}, {"1920x1080@0,0"}},
        {"two side by side",
         {{{0, 0, 1920, 1080}, P}, {{1920, 0, 3200, 1024}}},
         {0, 0, 3200, 1080},
         {"1920x1080@0,0", "1280x1024@1920,0"}},
        {"the primary listed last is still first",
         {{{1920, 0, 3200, 1024}}, {{0, 0, 1920, 1080}, P}},
         {0, 0, 3200, 1080},
         {"1920x1080@0,0", "1280x1024@1920,0"}},
        {"secondaries left of and above the primary: negative coordinates",
         {{{0, 0, 1920, 1080}, P}, {{-1280, 0, 0, 1024}}, {{320, -768, 1344, 0}}},
         {-1280, -768, 1920, 1080},
         {"1920x1080@1280,768", "1280x1024@0,768", "1024x768@1600,0"}},
        {"a portrait primary beside a landscape secondary",
         {{{0, 0, 1080, 1920}, P}, {{1080, 420, 3000, 1500}}},
         {0, 0, 3000, 1920},
         {"1080x1920@0,0", "1920x1080@1080,420"}},
        {"three heights with gaps between them",
         {{{0, 0, 1920, 1080}, P}, {{-1400, -100, -120, 924}}, {{2020, 200, 3620, 1100}}},
         {-1400, -100, 3620, 1100},
         {"1920x1080@1400,100", "1280x1024@0,0", "1600x900@3420,300"}},
        {"an L: the primary at the corner, one above, one to the right",
         {{{0, 0, 1920, 1080}, P}, {{0, -1080, 1920, 0}}, {{1920, 0, 3840, 1080}}},
         {0, -1080, 3840, 1080},
         {"1920x1080@0,1080", "1920x1080@0,0", "1920x1080@1920,1080"}},
    };
    for (const LayoutCase& c : cases) {
        Check(c);
    }
}

// A rectangle with right <= left or bottom <= top counts as no monitor, even when flagged primary.
// The primary is the first flagged one that remains; failing that, the one holding the origin,
// with its right edge excluded; failing that, the first listed. Equal rectangles share one scene,
// and a flag on any copy makes the shared scene the primary's.
TEST(PlanMonitorLayout, OddReports) {
    // The size limits follow from int width. INT_MIN to -1 spans 2147483647, which fits. INT_MIN
    // to INT_MAX would be 4294967295, which does not, so the layout is refused. The far-apart pair
    // spans 2000001280, still below INT_MAX.
    const LayoutCase cases[] = {
        {"no monitor: an empty layout", {}, {0, 0, 0, 0}, {}},
        {"only empty and inverted rectangles: an empty layout",
         {{{0, 0, 0, 1080}, P}, {{0, 0, 1920, 0}}, {{1920, 0, 0, 1080}}, {{0, 1080, 1920, 0}}},
         {0, 0, 0, 0},
         {}},
        {"empty and inverted rectangles are left out",
         {{{0, 0, 1920, 1080}, P}, {{1920, 0, 1920, 1024}}, {{3200, 0, 1920, 1024}}},
         {0, 0, 1920, 1080},
         {"1920x1080@0,0"}},
        {"an empty rectangle flagged primary: the primary is chosen among the rest",
         {{{2000, 0, 2000, 0}, P}, {{1920, 0, 3200, 1024}}, {{0, 0, 1920, 1080}}},
         {0, 0, 3200, 1080},
         {"1920x1080@0,0", "1280x1024@1920,0"}},
        {"none flagged: the one holding the origin (a right edge at 0 does not)",
         {{{-1280, 0, 0, 1024}}, {{0, 0, 1920, 1080}}},
         {-1280, 0, 1920, 1080},
         {"1920x1080@1280,0", "1280x1024@0,0"}},
        {"none flagged and none at the origin: the first",
         {{{2000, 100, 3280, 1124}}, {{100, 50, 900, 650}}},
         {100, 50, 3280, 1124},
         {"1280x1024@1900,50", "800x600@0,0"}},
        {"two flagged: the first; the second is an ordinary monitor",
         {{{1920, 0, 3200, 1024}}, {{0, 0, 1920, 1080}, P}, {{-1280, 0, 0, 1024}, P}},
         {-1280, 0, 3200, 1080},
         {"1920x1080@1280,0", "1280x1024@3200,0", "1280x1024@0,0"}},
        {"mirrored displays share one scene",
         {{{0, 0, 1920, 1080}, P}, {{0, 0, 1920, 1080}}, {{1920, 0, 3200, 1024}}},
         {0, 0, 3200, 1080},
         {"1920x1080@0,0", "1280x1024@1920,0"}},
        {"a mirrored copy flagged primary makes the shared scene the primary's",
         {{{0, 0, 1920, 1080}}, {{1920, 0, 3200, 1024}}, {{1920, 0, 3200, 1024}, P}},
         {0, 0, 3200, 1080},
         {"1280x1024@1920,0", "1920x1080@0,0"}},
        {"overlapping but not equal: a scene each",
         {{{0, 0, 1920, 1080}, P}, {{0, 0, 1280, 1024}}},
         {0, 0, 1920, 1080},
         {"1920x1080@0,0", "1280x1024@0,0"}},
        // The largest sizes a window can have, and one pixel more: a refusal, not an overflow.
        {"as wide as the coordinate range allows",
         {{{INT_MIN, 0, -1, 1080}, P}},
         {INT_MIN, 0, -1, 1080},
         {"2147483647x1080@0,0"}},
        {"one monitor across the whole coordinate range: an empty layout",
         {{{INT_MIN, 0, INT_MAX, 1080}, P}},
         {0, 0, 0, 0},
         {}},
        {"monitors at both ends of the range: an empty layout",
         {{{INT_MIN, INT_MIN, INT_MIN + 1920, INT_MIN + 1080}, P},
          {{INT_MAX - 1920, INT_MAX - 1080, INT_MAX, INT_MAX}}},
         {0, 0, 0, 0},
         {}},
        {"far apart but within the range",
         {{{-1000000000, 0, -999998080, 1080}, P}, {{1000000000, 0, 1000001280, 1024}}},
         {-1000000000, 0, 1000001280, 1080},
         {"1920x1080@0,0", "1280x1024@2000000000,0"}},
    };
    for (const LayoutCase& c : cases) {
        Check(c);
    }
}

// The single-display run must stay exactly as it was: window and scene are the monitor.
TEST(PlanMonitorLayout, SingleMonitorAtTheOriginIsTheWholeWindowAndOneScene) {
    // The list includes a portrait size and a 1x1 monitor. Both flag values must give the same
    // result, because an unflagged monitor at the origin is chosen as primary anyway.
    const int sizes[][2] = {{1920, 1080}, {640, 480}, {1080, 1920}, {2560, 1440}, {1, 1}};
    for (const auto& size : sizes) {
        const int w = size[0];
        const int h = size[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (bool flagged : {true, false}) {
            const AMonitorLayout layout = PlanMonitorLayout({{{0, 0, w, h}, flagged}});
            EXPECT_EQ(Text({0, 0, w, h}), Text(layout.window));
            // ASSERT ends the test before scenes[0] is read from a list of the wrong size.
            ASSERT_EQ(1u, layout.scenes.size());
            EXPECT_EQ(w, layout.scenes[0].width);
            EXPECT_EQ(h, layout.scenes[0].height);
            EXPECT_EQ(0, layout.scenes[0].x);
            EXPECT_EQ(0, layout.scenes[0].y);
        }
    }
}

} // namespace
