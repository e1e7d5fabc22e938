// The scene's layout arithmetic, free of the platform: the size class of each ball, its radius,
// mass and sprite size, its place on the outward spiral around the centre, and the opening shot
// of the first ball. ABallsScrSaver drives it and makes the sprites in between.
//
// Random numbers come through a callable so tests can feed a known sequence; the saver passes
// the standard library's rand.
#pragma once

#include <functional>
#include <vector>

#include "world/Ball.h"
#include "world/Vector.h"

// Returns the generator's next value (0 to RAND_MAX, as rand does).
using ARandomSource = std::function<int()>;

// One of the four size classes: the smallest (1, orange) to the largest (4, red).
// radius = R · randomFraction + H · fixedFraction for a draw R in 0 .. H − 1 and the drawing
// height H: a random part and a fixed part, each a fraction of the height.
struct ASizeClass {
    int number;            // 1 orange, 2 green, 3 blue, 4 red
    double randomFraction; // random part: the draw R times this (at most this share of H)
    double fixedFraction;  // fixed part: the height H times this
};

// The class of ball i of n: first match of 2i < n, 4i < 3n, 10i ≤ 9n, else the largest. The last
// test stands for i < 0.9 · n in extended precision with the double nearest 0.9 (a hair above
// 0.9), which for integers is exactly 10i ≤ 9n: with n = 10 the ball i = 9 is blue.
const ASizeClass& SizeClassOf(int i, int n);

// rand() % height (no draw when height is 0) scaled into the class's range.
double BallRadius(const ASizeClass& sizeClass, int height, const ARandomSource& random);
// 4/3 · π · radius³.
double BallMass(double radius);
// Side of the square sprite: one pixel more than the ball on every side.
double BallDiameter(double radius);
// The sprite's side in whole pixels (truncated toward zero).
int SpriteSide(double diameter);

// Angle step of the spiral per try, 1 / (180 · π) radians.
constexpr double SPIRAL_ANGLE_STEP = 0.0017683882565766149;
// The placement gives up on the spiral after this many tries for one ball (a bound of our own;
// the spiral's radius leaves the area long before it in every real case).
constexpr long MAX_SPIRAL_TRIES = 1000000;

// Lays balls out one by one on an outward spiral around the centre of a width x height area.
// Each candidate must lie strictly inside and keep a gap of 0.05 of its radius from the ball
// placed just before it. The spiral's state carries over from ball to ball. A candidate that
// would overlap an earlier ball is passed over too: after one turn the spiral comes back near
// the innermost balls, and with many balls the gap test against the last ball alone let a new
// ball land on top of an old one.
//
// A ball the spiral cannot place (the spiral has grown past the area, or the area is too small)
// goes to the largest free spot that a scan of the area finds: strictly inside and clear of every
// ball placed so far. Only when no such spot exists is the ball left out.
class ASceneLayout {
public:
    ASceneLayout(int width, int height, int ballCount, ARandomSource random);

    // Size class, radius, mass and diameter of ball i, written into the ball (the working ball
    // is reused, so nothing else in it changes). Returns the ball's class.
    const ASizeClass& SizeBall(int i, ABall& ball) const;

    // Finds the ball's centre and writes it to ball.position. False when the ball cannot be
    // placed; it must then be left out (the layout forgets it).
    bool PlaceBall(ABall& ball);

    // Tries the spiral made for this ball (for tests and benchmarks).
    long LastSpiralTries() const { return lastSpiralTries; }
    bool LastPlacedBySpiral() const { return lastPlacedBySpiral; }

private:
    bool Inside(const AVector& c, double diameter) const;
    bool ClearOfEarlierBalls(const AVector& c, double radius) const;
    bool SearchSpiral(const ABall& ball, AVector& centre);
    bool SearchFreeSpot(const ABall& ball, AVector& centre) const;

    int width;
    int height;
    int ballCount;
    ARandomSource random;

    // Spiral state, kept across balls.
    double theta = 0.0; // radians
    double rho = 1.0;   // pixels
    AVector previousCentre;
    double previousRadius = 0.0;
    // Beyond this spiral radius no candidate can lie inside the area.
    double spiralLimit;

    std::vector<AVector> placedCentres;
    std::vector<double> placedRadii;
    long lastSpiralTries = 0;
    bool lastPlacedBySpiral = false;
};

// Speed of the opening shot, 7/384 of the height per world time unit.
double OpeningShotSpeed(int height);
// The draw t = rand() % 200 − 100, drawn again while it is 0 (the angle divides by t); after
// MAX_OPENING_DRAWS zeros in a row it takes t = 1. Returns t, never 0.
int DrawOpeningShotT(const ARandomSource& random);
constexpr int MAX_OPENING_DRAWS = 100;
// The shot's direction in radians: 63.66197723675814 / t.
double OpeningShotAngle(int t);
// Gives the ball at the front of the list (the first placed) its opening velocity; z and w keep
// their values. Nothing happens to an empty list.
void GiveOpeningShot(std::vector<ABall>& balls, int height, const ARandomSource& random);

// The whole layout without sprites: every ball sized and placed in order (left-out balls are
// missing), for tests and benchmarks of the arithmetic.
std::vector<ABall> LayOutBalls(int width, int height, int ballCount, const ARandomSource& random);
