// What a test expects of the host's reader: the four display values in the order in which the
// record lists them ("Width", "Height", "Freq", "CDepth"), and the all-read mark.
#pragma once

#include <gtest/gtest.h>

#include "settings/SettingsReaders.h"

struct ExpectedDisplay {
    int width, height, freq, cdepth;
    bool allRead;
};

inline void ExpectDisplaySettings(const DisplaySettings& s, const ExpectedDisplay& expected) {
    EXPECT_EQ(s.mode.width, expected.width);
    EXPECT_EQ(s.mode.height, expected.height);
    EXPECT_EQ(s.mode.frequency, expected.freq);
    EXPECT_EQ(s.mode.bitsPerPixel, expected.cdepth);
    EXPECT_EQ(s.allRead, expected.allRead);
}
