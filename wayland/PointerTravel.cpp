/*
 * Keeps the point the pointer's travel is measured from, and whether the next report is the first
 * since that entry.
 */
#include "wayland/PointerTravel.h"

#include <cmath>

void APointerTravel::Enter(double x, double y) {
    entered = true;
    firstReport = true;
    fromX = x;
    fromY = y;
}

bool APointerTravel::Moved(double x, double y) {
    if (!entered) {
        Enter(x, y);
        firstReport = false;
        return false;
    }
    // Per axis, strictly beyond: from (10, 10), (12, 10) is a nudge and (12.5, 10) a move.
    const bool beyond = std::abs(x - fromX) > NUDGE_PIXELS || std::abs(y - fromY) > NUDGE_PIXELS;
    if (beyond && firstReport) {
        Enter(x, y); // the entry's place was stale
        firstReport = false;
        return false;
    }
    firstReport = false;
    return beyond;
}
