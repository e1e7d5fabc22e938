// The power supply's rule for the frame loop: the source and battery saver as the platform numbers
// them, and what they ask of the loop (spaced frames, rest).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/PowerState.h"

namespace {

// One note fed to APowerState in the listed order: kind picks NoteSource or NoteBatterySaver, and
// value is the raw number passed on.
struct ANote {
    enum { nSource, nSaver } kind;
    std::uint32_t value;
};
constexpr ANote Source(std::uint32_t value) {
    return {ANote::nSource, value};
}
constexpr ANote Saver(std::uint32_t value) {
    return {ANote::nSaver, value};
}

TEST(PowerState, SourceAndBatterySaverDecideFramesAndRest) {
    struct ACase {
        const char* what;
        std::vector<ANote> notes;
        APowerSource source;
        bool resting;
        double drawInterval; // for the usual 13 ms
    };
    // Source values 0, 1 and 2 set mains, battery and short-term; any other value keeps the
    // current source. Saver values 1 and 0 set and clear resting; others keep it. Resting never
    // changes the draw interval.
    const ACase cases[] = {
        {"nothing told: the mains, as before", {}, psMains, false, 13.0},
        {"mains", {Source(0)}, psMains, false, 13.0},
        {"battery", {Source(1)}, psBattery, false, 33.0},
        {"a short-term source such as a UPS", {Source(2)}, psShortTerm, false, 33.0},
        {"battery, then the mains again", {Source(1), Source(0)}, psMains, false, 13.0},
        {"a later system's source: no change", {Source(1), Source(3)}, psBattery, false, 33.0},
        {"no source number at all", {Source(0xFFFFFFFFu)}, psMains, false, 13.0},
        {"battery saver on", {Source(1), Saver(1)}, psBattery, true, 33.0},
        {"battery saver off again", {Source(1), Saver(1), Saver(0)}, psBattery, false, 33.0},
        {"battery saver on mains power rests too", {Saver(1)}, psMains, true, 13.0},
        {"the source moves under the saver", {Saver(1), Source(1), Source(0)}, psMains, true, 13},
        {"a saver value of no meaning changes nothing", {Saver(1), Saver(2)}, psMains, true, 13.0},
        {"nor from off", {Saver(7)}, psMains, false, 13.0},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state for each row keeps earlier notes out, and the empty row shows the default:
        // mains, not resting.
        APowerState state;
        for (const ANote& note : c.notes) {
            if (note.kind == ANote::nSource) {
                state.NoteSource(note.value);
            } else {
                state.NoteBatterySaver(note.value);
            }
        }
        EXPECT_EQ(state.source, c.source);
        EXPECT_EQ(state.Resting(), c.resting);
        // Spaced frames are expected whenever the source is not the mains, short-term included.
        EXPECT_EQ(state.SpacesFrames(), c.source != psMains);
        EXPECT_EQ(state.DrawInterval(13.0), c.drawInterval);
    }
}

// Off the mains the interval is the larger of the usual one and 33: 13 becomes 33, 50 stays 50,
// and a NaN usual interval still yields 33. On the mains the usual interval passes through
// unchanged.
TEST(PowerState, OnBatteryTheDrawIntervalIsAtLeastTheBatterys) {
    const struct {
        APowerSource source;
        double usual, drawn;
    } cases[] = {
        {psMains, 13.0, 13.0},   {psMains, 50.0, 50.0},   {psBattery, 13.0, 33.0},
        {psBattery, 33.0, 33.0}, {psBattery, 50.0, 50.0}, {psShortTerm, 0.0, 33.0},
        {psBattery, NAN, 33.0},  {psBattery, 1e12, 1e12}, {psShortTerm, 40.5, 40.5},
    };
    for (const auto& c : cases) {
        APowerState state;
        // Setting source directly skips NoteSource, so only DrawInterval's rule is under test.
        state.source = c.source;
        EXPECT_EQ(state.DrawInterval(c.usual), c.drawn) << c.source << ", usual " << c.usual;
    }
}

} // namespace
