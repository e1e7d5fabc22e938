#include "wayland/PointerTravel.h"

#include <cmath>

void APointerTravel::Enter(double x, double y) {
    entered = true;
    fromX = x;
    fromY = y;
}

bool APointerTravel::Moved(double x, double y) {
    if (!entered) {
        Enter(x, y);
        return false;
    }
    return std::abs(x - fromX) > NUDGE_PIXELS || std::abs(y - fromY) > NUDGE_PIXELS;
}
