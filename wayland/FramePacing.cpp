#include "wayland/FramePacing.h"

#include <algorithm>

#include "host/FrameTiming.h"
#include "scene/SceneBuilding.h"

AFramePacing::AFramePacing(int speed) : rate(StepLength(speed) / UPDATE_INTERVAL_MS) {}

double AFramePacing::WorldTimeFor(std::uint32_t timeMs) {
    if (!started) {
        started = true;
        lastTime = timeMs;
        return 0.0;
    }
    const double elapsed =
        std::min(ElapsedTicks(timeMs, lastTime), static_cast<double>(MAX_FRAME_GAP_MS));
    lastTime = timeMs;
    return elapsed * rate;
}

double AFramePacing::WorldTimeTo(std::uint32_t timeMs) {
    // How far the stamp lies ahead, modulo 2^32: half the range or more ahead is behind.
    const std::uint32_t ahead = timeMs - lastTime;
    if (started && (ahead == 0 || ahead >= 0x80000000u)) {
        return 0.0;
    }
    return WorldTimeFor(timeMs);
}
