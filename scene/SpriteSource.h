// What a ball's sprite is made from, the same in every front end: the picture of the ball's size
// class and the square of that picture that is stretched onto the sprite. Portable.
#pragma once

#include "resources/ResourceIds.h"

// The picture's source square: from pixel (2, 2), 346 pixels on a side. It reaches 6 pixels past
// the 342-pixel picture's right and bottom edges; that part counts as black.
constexpr int SPRITE_SOURCE_ORIGIN = 2;
constexpr int SPRITE_SOURCE_SIDE = 346;

// The resource number of the picture of size class 1 (orange), 2 (green), 3 (blue) or 4 (red);
// any other class takes the largest's picture.
constexpr int PictureIdOfClass(int sizeClass) {
    switch (sizeClass) {
    case 1:
        return ORANGE_PICTURE_ID;
    case 2:
        return GREEN_PICTURE_ID;
    case 3:
        return BLUE_PICTURE_ID;
    default:
        return RED_PICTURE_ID;
    }
}
