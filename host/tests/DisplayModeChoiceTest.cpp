/*
 * Checks the choice of a display mode through a fake driver whose modes are a plain list. The fake
 * lists its modes by index, with no mode past the end, and accepts or refuses each switch it is
 * asked for. It records every index it was asked to set, so each test checks both the index chosen
 * and the exact tries. A mode is acceptable when its width, height, depth and refresh each reach
 * the wanted value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/DisplayModeChoice.h"

namespace {

// A display driver as a list of modes; records every mode it was asked to set and fails the
// changes listed in `refuse`.
struct FakeDriver {
    std::vector<ADriverMode> modes;
    std::vector<std::uint32_t> refuse;
    std::vector<std::uint32_t> tried;

    // Returns the index of the mode that was set, or nullopt when no acceptable mode was set.
    std::optional<std::uint32_t> Switch(const ADriverMode& wanted) {
        return SwitchToFirstAcceptableMode(
            wanted,
            [this](std::uint32_t i) -> std::optional<ADriverMode> {
                // Past the end of the list there is no mode, so the listing stops here.
                if (i >= modes.size()) {
                    return std::nullopt;
                }
                return modes[i];
            },
            [this](std::uint32_t i, const ADriverMode& m) {
                // The setter must be handed the mode listed at that same index.
                EXPECT_EQ(m.width, modes[i].width);
                tried.push_back(i);
                // A refused index fails as a driver's rejected change would; it is already
                // recorded in tried.
                for (std::uint32_t r : refuse) {
                    if (r == i) {
                        return false;
                    }
                }
                return true;
            });
    }
};

const std::vector<ADriverMode> kFourModes = {
    {640, 480, 16, 75}, {800, 600, 16, 60}, {1024, 768, 16, 75}, {800, 600, 16, 75}};

TEST(SwitchToFirstAcceptableMode, FirstListedAcceptableWinsOverTheExactMatch) {
    FakeDriver driver{kFourModes, {}, {}};
    // Index 1 is 800x600 but only 60 Hz, below the wanted 75, so index 2 (1024x768 at 75) is the
    // first acceptable and wins before the exact match at 3.
    EXPECT_EQ(driver.Switch(ToDriverMode({800, 600, 16, 75})), 2u);
    EXPECT_EQ(driver.tried, (std::vector<std::uint32_t>{2}));
}

TEST(SwitchToFirstAcceptableMode, AFailedChangeGoesOnToTheNextAcceptable) {
    FakeDriver driver{kFourModes, {2}, {}};
    EXPECT_EQ(driver.Switch(ToDriverMode({800, 600, 16, 75})), 3u);
    EXPECT_EQ(driver.tried, (std::vector<std::uint32_t>{2, 3}));
}

TEST(SwitchToFirstAcceptableMode, NothingSetWhenEveryChangeFails) {
    FakeDriver driver{kFourModes, {2, 3}, {}};
    EXPECT_EQ(driver.Switch(ToDriverMode({800, 600, 16, 75})), std::nullopt);
    EXPECT_EQ(driver.tried, (std::vector<std::uint32_t>{2, 3}));
}

// A negative value in any one respect makes no listed mode acceptable, so no switch is even tried.
TEST(SwitchToFirstAcceptableMode, NegativeWantedValueAcceptsNoMode) {
    const int negative[][4] = {
        {-1, 600, 16, 75}, {800, -1, 16, 75}, {800, 600, -16, 75}, {800, 600, 16, -75}};
    for (const auto& w : negative) {
        FakeDriver driver{kFourModes, {}, {}};
        EXPECT_EQ(driver.Switch(ToDriverMode({w[0], w[1], w[2], w[3]})), std::nullopt);
        EXPECT_TRUE(driver.tried.empty());
    }
}

TEST(SwitchToFirstAcceptableMode, EmptyListAndZeroWanted) {
    FakeDriver empty{{}, {}, {}};
    EXPECT_EQ(empty.Switch(ToDriverMode({0, 0, 0, 0})), std::nullopt);
    FakeDriver driver{kFourModes, {}, {}};
    EXPECT_EQ(driver.Switch(ToDriverMode({0, 0, 0, 0})), 0u); // anything is large enough
}

TEST(IsModeAcceptable, EachRespectOnItsOwn) {
    const ADriverMode wanted{800, 600, 16, 75};
    EXPECT_TRUE(IsModeAcceptable({800, 600, 16, 75}, wanted));
    EXPECT_FALSE(IsModeAcceptable({799, 600, 16, 75}, wanted));
    EXPECT_FALSE(IsModeAcceptable({800, 599, 16, 75}, wanted));
    EXPECT_FALSE(IsModeAcceptable({800, 600, 15, 75}, wanted));
    EXPECT_FALSE(IsModeAcceptable({800, 600, 16, 74}, wanted));
    EXPECT_TRUE(IsModeAcceptable({4000000000u, 600, 16, 75}, wanted)); // unsigned, not signed
}

} // namespace
