#include "host/PowerState.h"

void APowerState::NoteSource(std::uint32_t value) {
    switch (value) {
    case psMains:
    case psBattery:
    case psShortTerm:
        source = static_cast<APowerSource>(value);
        break;
    default:
        break; // a value of a later system: what was known stays
    }
}

void APowerState::NoteBatterySaver(std::uint32_t value) {
    if (value == 0 || value == 1) {
        batterySaver = value == 1;
    }
}

double APowerState::DrawInterval(double usual) const {
    if (!SpacesFrames()) {
        return usual;
    }
    // A NaN interval takes the battery's, not the comparison's whim.
    return usual > BATTERY_FRAME_INTERVAL_MS ? usual : BATTERY_FRAME_INTERVAL_MS;
}
