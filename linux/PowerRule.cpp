/*
 * Maps readings to a state, a state to a name, and a state with the --on-battery choice to a frame
 * pace; each is a plain function of its arguments.
 */
#include "linux/PowerRule.h"

APowerState PowerStateOf(const APowerReadings& readings) {
    if (readings.powerSaver) {
        return psPowerSaver;
    }
    if (!readings.onBattery) {
        return psMains;
    }
    // Warning levels 3 to 5 count as low; any other level on battery stays psBattery.
    if (readings.warningLevel >= WARNING_LEVEL_LOW &&
        readings.warningLevel <= WARNING_LEVEL_ACTION) {
        return psBatteryLow;
    }
    return psBattery;
}

const char* PowerStateName(APowerState state) {
    switch (state) {
    case psMains:
        return "mains";
    case psBattery:
        return "battery";
    case psBatteryLow:
        return "battery low";
    case psPowerSaver:
        return "power-saver";
    }
    return "unknown";
}

APowerPace PowerPaceOf(APowerState state, AOnBattery choice) {
    if (state == psMains || choice == obFull) {
        return {};
    }
    if (choice == obAuto && state == psBattery) {
        return {false, BATTERY_FRAME_INTERVAL_MS};
    }
    return {true, 0.0};
}
