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
