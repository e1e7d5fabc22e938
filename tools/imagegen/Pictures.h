// The saver's pictures: the four 342-pixel ball pictures and the two icons, rendered from the
// shading model, and the list of files the generator writes into resources/.
#pragma once

#include <string>
#include <vector>

#include "BallShading.h"
#include "ImageFiles.h"

namespace imagegen {

// One ball picture resource: its number, the file it is kept in and its reference colours.
struct ABallPictureSpec {
    int resourceId;
    const char* fileName;
    ABallReference reference;
};

// Orange, blue, green and red, by their numbers in resources/ResourceIds.h.
const std::vector<ABallPictureSpec>& BallPictures();
const ABallReference& ReferenceFor(int resourceId);

// The 342 x 342 picture: shaded disc on pure black (every pixel the disc does not reach is 0).
AImage RenderBallPicture(const ABallReference& reference);
// The main icon at the given side: a large red, a blue and a small orange ball on white.
AImage RenderMainIcon(int side);
// The second icon: a red ball on a transparent background.
AImage RenderRedBallIcon(int side);

// Icon files and the sides of the images each holds.
constexpr const char* MAIN_ICON_FILE = "Zephirol.ico";
constexpr const char* RED_BALL_ICON_FILE = "RedBall.ico";
const std::vector<int>& IconSides();

// Writes every generated file into the folder; returns the names written, empty on failure.
std::vector<std::string> WriteAllPictures(const std::string& folder);

} // namespace imagegen
