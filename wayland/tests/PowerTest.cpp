// The Wayland program on a laptop's battery, on a headless sway with the machine's power services
// as mocks on a system bus of the test's own: on mains every frame the compositor asks for, on
// battery at most 30 a second with the balls at the same speed, in power-saver or on a low battery
// black and no frames at all until that ends; with --on-battery=full as on mains.
#include <unistd.h>

#include <cstdio>

#include "linux/tests/PowerServices.h"
#include "wayland/tests/SaverOnSway.h"

namespace {

using PowerOnSway = SaverOnSway;

constexpr auto PATIENCE = 20s;

// The frames the program draws a second on `output`, from its trace, over `seconds`.
double FrameRate(ASaverProcess& saver, const std::string& output, double seconds) {
    // The trace names every 60th frame: from one such line to another.
    saver.WaitForFrameAfter(output, saver.LastFrame(output), PATIENCE);
    const long first = saver.LastFrame(output);
    const auto start = AClock::now();
    usleep(static_cast<useconds_t>(seconds * 1e6));
    saver.WaitForFrameAfter(output, saver.LastFrame(output), PATIENCE);
    const long last = saver.LastFrame(output);
    return (last - first) / std::chrono::duration<double>(AClock::now() - start).count();
}

TEST_F(PowerOnSway, BatteryHalvesTheFramesAndRestDrawsNone) {
    APowerServices power;
    ASSERT_TRUE(power.Ready()) << power.Failure();
    ASSERT_TRUE(StartSway({{640, 480}}));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1"}, power.Environment()));
    EXPECT_GE(saver->Count("power", "mains"), 1) << saver->Said();
    const double mains = FrameRate(*saver, "HEADLESS-1", 3);

    ASSERT_TRUE(power.SetOnBattery(true));
    ASSERT_TRUE(WaitFor([&] { return saver->Count("power", "battery") >= 1; }, PATIENCE))
        << saver->Said();
    const double battery = FrameRate(*saver, "HEADLESS-1", 4);
    std::printf("frames a second: %.1f on mains, %.1f on battery\n", mains, battery);
    // Every other frame of the output: sway's headless output runs at about 61.5 Hz.
    EXPECT_LE(battery, 32.0) << "more than every other frame on battery";
    EXPECT_GE(battery, 10.0) << "the frames stalled on battery";
    EXPECT_EQ(saver->Layouts("HEADLESS-1").size(), 1u) << "the scene was laid out anew";

    // Power-saver: black, and no frame at all until it ends.
    ASSERT_TRUE(power.SetProfile(pwProfiles, "power-saver"));
    ASSERT_TRUE(WaitFor([&] { return saver->Count("rest", "HEADLESS-1") == 1; }, PATIENCE))
        << saver->Said();
    const auto black = CensusUntil([&] { return sway->Picture("HEADLESS-1"); },
                                   [](const ACensus& c) { return c.NotBlack() == 0; }, PATIENCE);
    EXPECT_TRUE(black.has_value()) << "the resting saver is not black";
    const long frozen = saver->LastFrame("HEADLESS-1");
    const auto frozenTrace = saver->Trace().size();
    usleep(2 * 1000 * 1000);
    EXPECT_EQ(saver->Trace().size(), frozenTrace) << "it traced frames while resting";
    EXPECT_EQ(saver->LastFrame("HEADLESS-1"), frozen);

    ASSERT_TRUE(power.SetProfile(pwProfiles, "balanced"));
    ASSERT_TRUE(power.SetOnBattery(false));
    ASSERT_TRUE(WaitFor([&] { return saver->Count("awake", "HEADLESS-1") == 1; }, PATIENCE))
        << saver->Said();
    EXPECT_TRUE(Balls("HEADLESS-1").has_value()) << "the balls did not come back";
    EXPECT_EQ(saver->Layouts("HEADLESS-1").size(), 1u) << "the scene was laid out anew";
}

TEST_F(PowerOnSway, OnBatteryFullKeepsEveryFrame) {
    APowerServices power;
    ASSERT_TRUE(power.Ready()) << power.Failure();
    ASSERT_TRUE(power.SetOnBattery(true));
    ASSERT_TRUE(power.SetProfile(pwProfiles, "power-saver"));
    ASSERT_TRUE(StartSway({{640, 480}}));
    ASSERT_TRUE(StartSaver({"--on-battery=full"}, {"HEADLESS-1"}, power.Environment()));
    EXPECT_GE(saver->Count("power", "power-saver"), 1) << saver->Said();
    EXPECT_EQ(saver->Count("rest", "HEADLESS-1"), 0) << "it rested though told not to";
    const double rate = FrameRate(*saver, "HEADLESS-1", 3);
    std::printf("frames a second with --on-battery=full in power-saver: %.1f\n", rate);
    EXPECT_GT(rate, 40.0) << "held to the battery's rate though told not to";
}

} // namespace
