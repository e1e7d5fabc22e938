// What the input tests on every compositor share: a pointer moved a number of times by a step,
// through whatever device the compositor lets a test drive, and the expectation that the input
// ended the saver with status 0, or that it runs on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "wayland/tests/SaverProcess.h"

// The act of moving `Device`'s pointer `times` times by (dx, dy) logical pixels.
template <typename Device>
std::function<bool(Device&)> PointerMoves(int times, double dx, double dy) {
    return [=](Device& device) {
        for (int i = 0; i < times; ++i) {
            if (!device.MoveBy(dx, dy)) {
                return false;
            }
        }
        return true;
    };
}

// Expects the saver to end with status 0 when `ends`, else to draw on `output` after the input
// (whatever reached it has by its next frame) and to run on.
inline void ExpectEndedOrRunning(ASaverProcess& saver, const std::string& output, bool ends,
                                 std::chrono::milliseconds patience) {
    if (ends) {
        EXPECT_EQ(saver.WaitForExitCode(patience), 0)
            << "it did not end with status 0; it said:\n"
            << saver.Said();
        return;
    }
    EXPECT_TRUE(saver.WaitForFrameAfter(output, saver.LastFrame(output), patience));
    EXPECT_TRUE(saver.Running()) << "it ended; it said:\n" << saver.Said();
}
