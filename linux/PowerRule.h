// How the Linux front ends spare the battery. From what the machine's power services report
// (UPower: on battery or not, and whether the battery runs low; power-profiles-daemon: the
// power-saver profile) and the --on-battery choice, the frames come as on mains, at most one every
// BATTERY_FRAME_INTERVAL_MS (the world still moving by the time that passed, so the balls keep
// their speed), or not at all: at rest the screen is black and the program sleeps until the
// supply changes or it is stopped. Portable: plain values in and out.
#pragma once

#include <cstdint>

// What the power services report. The defaults are those of a machine on mains, and of one whose
// services say nothing (none running, no system bus): the program then runs as it always did.
struct APowerReadings {
    bool onBattery = false;         // UPower's OnBattery
    std::uint32_t warningLevel = 1; // WarningLevel of UPower's display device (1: none)
    bool powerSaver = false;        // power-profiles-daemon's ActiveProfile is "power-saver"
};

inline bool operator==(const APowerReadings& a, const APowerReadings& b) {
    return a.onBattery == b.onBattery && a.warningLevel == b.warningLevel &&
           a.powerSaver == b.powerSaver;
}
inline bool operator!=(const APowerReadings& a, const APowerReadings& b) {
    return !(a == b);
}

// The display device's warning levels that mean a low battery: low, critical, and the level at
// which the system acts (suspends, hibernates or powers off).
inline constexpr std::uint32_t WARNING_LEVEL_LOW = 3;
inline constexpr std::uint32_t WARNING_LEVEL_ACTION = 5;

enum APowerState {
    psMains,
    psBattery,
    psBatteryLow, // on battery, at one of the low warning levels
    psPowerSaver, // the power-saver profile, on mains or on battery
};

// The state the readings make. The power-saver profile counts on mains too: it is the user's own
// wish to save power. A warning level counts only on battery (a charging battery is no worry).
APowerState PowerStateOf(const APowerReadings& readings);

// "mains", "battery", "battery low", "power-saver": for messages and test traces.
const char* PowerStateName(APowerState state);

// --on-battery.
enum AOnBattery {
    obAuto, // the default: fewer frames on battery; rest on a low battery and in power-saver
    obFull, // every frame whatever the supply, as on mains
    obRest, // rest on any battery and in power-saver
};

// The longest frame rate on battery: 30 frames a second.
inline constexpr double BATTERY_FRAME_INTERVAL_MS = 33.0;

// How a front end paces its frames.
struct APowerPace {
    bool rest = false;             // draw nothing: the screen black, nothing woken but the wait
    double frameIntervalCap = 0.0; // the shortest time between two frames, ms; 0 for no cap
};

APowerPace PowerPaceOf(APowerState state, AOnBattery choice);
