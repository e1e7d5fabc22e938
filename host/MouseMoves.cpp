/*
 * Counts changed pointer positions; reports the move past MAX_MOUSE_MOVES.
 */
#include "host/MouseMoves.h"

bool CountMouseMove(int x, int y, int& lastX, int& lastY, int& moves) {
    if (x == lastX && y == lastY) {
        return false;
    }
    lastX = x;
    lastY = y;
    ++moves;
    return moves > MAX_MOUSE_MOVES;
}
