// The harness itself, with no program under test: a headless sway as an ordinary user with
// outputs of chosen sizes, made, resized and rescaled during the run and pictured; the virtual
// pointer as a device of sway's seat that moves sway's cursor; a headless weston pictured; a
// headless KWin pictured and taking fake input; a headless Mutter taking remote-desktop input;
// each stopped with nothing left behind, KWin's and Mutter's session buses included.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>

#include <linux/input-event-codes.h>

#include "wayland/tests/HeadlessKwin.h"
#include "wayland/tests/HeadlessMutter.h"
#include "wayland/tests/HeadlessSway.h"
#include "wayland/tests/HeadlessWeston.h"
#include "wayland/tests/KwinFakeInput.h"
#include "wayland/tests/MutterRemoteDesktop.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/VirtualPointer.h"

namespace {

// The colour most pixels of a picture have, and how many have it.
std::pair<std::uint32_t, int> Commonest(const ACensus& census) {
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : census.rgb) {
        ++counts[p];
    }
    std::pair<std::uint32_t, int> best{0, 0};
    for (const auto& [colour, count] : counts) {
        if (count > best.second) {
            best = {colour, count};
        }
    }
    return best;
}

bool Alive(pid_t pid) {
    return pid > 0 && kill(pid, 0) == 0;
}

TEST(HeadlessSwayHarness, OutputsAreMadeResizedRescaledAndPicturedAndNothingIsLeft) {
    AHeadlessSway sway(640, 480);
    ASSERT_TRUE(sway.Ready()) << sway.Log();
    const auto first = sway.Output("HEADLESS-1");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 480);

    const auto second = sway.AddOutput(800, 600);
    ASSERT_TRUE(second.has_value()) << sway.Log();
    EXPECT_EQ(*second, "HEADLESS-2");
    EXPECT_EQ(sway.Outputs().size(), 2u);

    // An empty desktop: one colour over the whole output, at the output's size.
    struct ACase {
        std::string output;
        int width, height;
    };
    for (const ACase& c : {ACase{"HEADLESS-1", 640, 480}, ACase{"HEADLESS-2", 800, 600}}) {
        SCOPED_TRACE(c.output);
        const auto picture = sway.Picture(c.output);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(Commonest(*picture).second, c.width * c.height);
        EXPECT_NE(Commonest(*picture).first, 0u) << "sway's background is no black";
        KeepPicture(*picture, "harness-empty-" + c.output);
    }

    ASSERT_TRUE(sway.Resize("HEADLESS-2", 1024, 768));
    auto picture = sway.Picture("HEADLESS-2");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 1024);
    EXPECT_EQ(picture->height, 768);

    // Scale 2: half the logical size, the same physical pixels.
    ASSERT_TRUE(sway.Rescale("HEADLESS-2", 2));
    const auto scaled = sway.Output("HEADLESS-2");
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->LogicalWidth(), 512);
    EXPECT_EQ(scaled->LogicalHeight(), 384);
    picture = sway.Picture("HEADLESS-2");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 1024);
    EXPECT_EQ(picture->height, 768);

    const pid_t pid = sway.Pid();
    const std::string runtimeDir = sway.RuntimeDir();
    EXPECT_TRUE(Alive(pid));
    EXPECT_FALSE(ProcessesOfRuntimeDir(runtimeDir).empty()) << "sway runs with its runtime folder";
    EXPECT_TRUE(sway.Stop()) << sway.Log();
    EXPECT_FALSE(Alive(pid)) << "sway still runs";
    EXPECT_TRUE(ProcessesOfRuntimeDir(runtimeDir).empty()) << "a process of sway's run is left";
    EXPECT_FALSE(std::filesystem::exists(runtimeDir)) << "sway's runtime folder is left";
}

TEST(HeadlessSwayHarness, TheVirtualPointerIsAPointerOfSwaysSeatAndMovesItsCursor) {
    AHeadlessSway sway(640, 480);
    ASSERT_TRUE(sway.Ready()) << sway.Log();
    ASSERT_TRUE(sway.AddOutput(320, 240).has_value());
    EXPECT_FALSE(sway.HasPointer()) << "a headless sway has no pointer of its own";
    {
        AVirtualPointer pointer(sway.Socket());
        ASSERT_TRUE(pointer.Ready()) << pointer.Failure();
        EXPECT_TRUE(WaitFor([&] { return sway.HasPointer(); }, 10s))
            << "sway's seat has no pointer";

        // The cursor goes where the pointer is put: onto the second output, 640 logical pixels
        // to the right in a layout 960 wide, it makes that output the focused one.
        ASSERT_TRUE(pointer.MoveTo(800, 120, 960, 480));
        EXPECT_TRUE(WaitFor([&] { return sway.FocusedOutput() == "HEADLESS-2"; }, 10s));
        ASSERT_TRUE(pointer.MoveTo(100, 100, 960, 480));
        EXPECT_TRUE(WaitFor([&] { return sway.FocusedOutput() == "HEADLESS-1"; }, 10s));
        ASSERT_TRUE(pointer.MoveBy(700, 0));
        EXPECT_TRUE(WaitFor([&] { return sway.FocusedOutput() == "HEADLESS-2"; }, 10s));
        EXPECT_TRUE(pointer.Click(0x110)); // BTN_LEFT
        EXPECT_TRUE(pointer.Scroll(1));
    }
    EXPECT_TRUE(WaitFor([&] { return !sway.HasPointer(); }, 10s))
        << "the device stays after its client went";
}

TEST(HeadlessSwayHarness, ANestedSwaysOutputsComeAndGo) {
    AHeadlessSway host(1280, 720, AHeadlessSway::NestingConfig(400, 300));
    ASSERT_TRUE(host.Ready()) << host.Log();
    AHeadlessSway sway(host, 2, 400, 300);
    ASSERT_TRUE(sway.Ready()) << sway.Log();
    std::vector<std::string> names;
    for (const ASwayOutput& o : sway.Outputs()) {
        names.push_back(o.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"WL-1", "WL-2"}));

    const auto added = sway.AddOutput(400, 300);
    ASSERT_TRUE(added.has_value()) << sway.Log();
    EXPECT_TRUE(sway.RemoveOutput("WL-2"));
    names.clear();
    for (const ASwayOutput& o : sway.Outputs()) {
        names.push_back(o.name);
        EXPECT_EQ(o.width, 400) << o.name << " kept its size";
        EXPECT_EQ(o.height, 300) << o.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"WL-1", *added}));
    EXPECT_TRUE(sway.Rescale(*added, 2));
    const auto picture = sway.Picture("WL-1");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 400);

    const std::string runtimeDir = sway.RuntimeDir();
    EXPECT_TRUE(sway.Stop()) << sway.Log();
    EXPECT_FALSE(std::filesystem::exists(runtimeDir)) << "the nested sway's folder is left";
    EXPECT_TRUE(host.Stop()) << host.Log();
}

TEST(HeadlessWestonHarness, StartsIsPicturedAndLeavesNothing) {
    AHeadlessWeston weston(640, 480);
    ASSERT_TRUE(weston.Ready()) << weston.Log();
    // weston's desktop, once its shell has drawn it: a panel and a patterned background.
    const auto picture =
        CensusUntil([&] { return weston.Picture(); },
                    [](const ACensus& c) { return c.NotBlack() > c.width * c.height / 2; }, 20s);
    ASSERT_TRUE(picture.has_value()) << "no desktop on weston's screen; " << weston.Log();
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    KeepPicture(*picture, "harness-weston-desktop");

    const std::string runtimeDir = weston.RuntimeDir();
    EXPECT_TRUE(weston.Stop()) << weston.Log();
    EXPECT_TRUE(ProcessesOfRuntimeDir(runtimeDir).empty()) << "a process of weston's run is left";
    EXPECT_FALSE(std::filesystem::exists(runtimeDir)) << "weston's runtime folder is left";
}

TEST(HeadlessKwinHarness, StartsIsPicturedTakesFakeInputAndLeavesNothing) {
    AHeadlessKwin kwin(640, 480, 1, AHeadlessKwin::krOpenGl);
    ASSERT_TRUE(kwin.Ready()) << kwin.Log();
    // KWin's empty screen: black, at the output's size.
    const auto picture = kwin.Picture();
    ASSERT_TRUE(picture.has_value()) << "no picture of KWin's screen; " << kwin.Log();
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    EXPECT_EQ(picture->NotBlack(), 0);
    {
        AKwinFakeInput input(kwin.Socket());
        ASSERT_TRUE(input.Ready()) << input.Failure();
        EXPECT_TRUE(input.MoveBy(10, 10));
        EXPECT_TRUE(input.Click(BTN_LEFT));
        EXPECT_TRUE(input.Type(KEY_A));
    }

    const pid_t pid = kwin.Pid();
    const std::string runtimeDir = kwin.RuntimeDir();
    // KWin and its session bus.
    EXPECT_GE(ProcessesOfRuntimeDir(runtimeDir).size(), 2u);
    EXPECT_TRUE(kwin.Stop()) << kwin.Log();
    EXPECT_FALSE(Alive(pid)) << "KWin still runs";
    EXPECT_TRUE(ProcessesOfRuntimeDir(runtimeDir).empty()) << "a process of KWin's run is left";
    EXPECT_FALSE(std::filesystem::exists(runtimeDir)) << "KWin's runtime folder is left";
}

TEST(HeadlessMutterHarness, StartsTakesRemoteDesktopInputAndLeavesNothing) {
    AHeadlessMutter mutter(640, 480);
    ASSERT_TRUE(mutter.Ready()) << mutter.Log();
    {
        AMutterRemoteDesktop input(mutter.BusAddress());
        ASSERT_TRUE(input.Ready()) << input.Failure();
        EXPECT_TRUE(input.MoveBy(10, 10)) << input.Failure();
        EXPECT_TRUE(input.Click(BTN_LEFT)) << input.Failure();
        EXPECT_TRUE(input.Type(KEY_A)) << input.Failure();
    }

    const pid_t pid = mutter.Pid();
    const std::string runtimeDir = mutter.RuntimeDir();
    // Mutter and its session bus.
    EXPECT_GE(ProcessesOfRuntimeDir(runtimeDir).size(), 2u);
    EXPECT_TRUE(mutter.Stop()) << mutter.Log();
    EXPECT_FALSE(Alive(pid)) << "Mutter still runs";
    EXPECT_TRUE(ProcessesOfRuntimeDir(runtimeDir).empty()) << "a process of Mutter's run is left";
    EXPECT_FALSE(std::filesystem::exists(runtimeDir)) << "Mutter's runtime folder is left";
}

} // namespace
