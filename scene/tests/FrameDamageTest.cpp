// Drawing only what changed: frame after frame, the areas that AFrameDamage names, redrawn into
// one frame, must give exactly the pixels of a full redraw into another.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/FrameDamage.h"
#include "scene/PixelFrame.h"
#include "scene/SceneBuilding.h"
#include "scene/SceneLayout.h"

namespace {

// A sprite whose every pixel differs, so that a pixel from the wrong place shows.
std::unique_ptr<APixelSprite> PatternSprite(int side, std::uint32_t seed) {
    auto sprite = std::make_unique<APixelSprite>();
    sprite->side = side;
    for (int i = 0; i < side * side; ++i) {
        // Seed and index are each multiplied, summed with 32-bit wraparound, then masked to 24
        // bits. Neighbouring pixels get unrelated colours, and the top byte stays clear, which the
        // background test relies on when it ORs its high bits into the expected pixels.
        sprite->pixels.push_back((seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u) &
                                 0x00FFFFFFu);
    }
    return sprite;
}

// Builds a ball at z 0 that borrows `sprite` without owning it; `sprite` may be null, as one case
// uses. The radius is half the diameter less one, so 33 gives 15.5.
ABall BallAt(double x, double y, double diameter, const APixelSprite* sprite) {
    ABall ball;
    ball.position = AVector(x, y, 0.0);
    ball.diameter = diameter;
    ball.radius = diameter / 2 - 1;
    // ABall holds a non-const sprite pointer, so the const is cast away; the drawing only reads
    // the sprite.
    ball.sprite = const_cast<APixelSprite*>(sprite);
    return ball;
}

// Draws frames both ways and compares them after each.
class ATwoWayDrawing {
public:
    // Both frames get the same size, which FirstDifference needs because it indexes both with one
    // width and height.
    ATwoWayDrawing(int width, int height) : width(width), height(height) {
        incremental.Resize(width, height);
        full.Resize(width, height);
    }
    // Draws the frame both ways; returns the pixels the incremental way redrew.
    long long Frame(const std::vector<ABall>& balls) {
        // Next must run first: it turns this frame's balls into the placements and damaged areas
        // that both draws below read. The incremental frame repaints only those areas, while the
        // full frame repaints one rectangle covering the whole buffer.
        damage.Next(balls, width, height);
        incremental.Draw(damage);
        full.Draw(damage.Placements(), {AScreenRect{0, 0, width, height}});
        long long redrawn = 0;
        // The sum of the areas' sizes is the count the tests check. The first frame counts width ×
        // height, and a frame where nothing moved counts 0.
        for (const AScreenRect& area : damage.Areas()) {
            redrawn += Area(area);
        }
        return redrawn;
    }
    // The first pixel where the two differ, or "" when none does.
    std::string FirstDifference() const {
        // Whole-buffer equality is the fast path; the row-major scan runs only to name the first
        // differing pixel.
        if (incremental.Pixels() == full.Pixels()) {
            return "";
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (incremental.At(x, y) != full.At(x, y)) {
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }

    int width;
    int height;
    // Kept across frames, so each Next compares against the placements of the frame before. A
    // fresh object has no frame before, so its first frame is whole.
    AFrameDamage damage;
    APixelFrame incremental;
    APixelFrame full;
};

// One fixture: the balls of each frame, in the order the world holds them.
struct ADamageCase {
    const char* what;
    // Takes the test's sprites so each case can build its frames from them: s[0] is 21 pixels
    // across, s[1] 33 and s[2] 8.
    std::function<std::vector<std::vector<ABall>>(const std::vector<const APixelSprite*>&)> frames;
};

TEST(FrameDamage, EveryFrameEqualsAFullRedraw) {
    // `owned` keeps the sprites alive for the whole test, and `s` hands out borrowed pointers to
    // them.
    std::vector<std::unique_ptr<APixelSprite>> owned;
    owned.push_back(PatternSprite(21, 1));
    owned.push_back(PatternSprite(33, 2));
    owned.push_back(PatternSprite(8, 3));
    std::vector<const APixelSprite*> s;
    for (const auto& sprite : owned) {
        s.push_back(sprite.get());
    }

    const ADamageCase cases[] = {
        {"a ball passes through a still, overlapping ball",
         [](const auto& s) {
             std::vector<std::vector<ABall>> frames;
             for (int i = 0; i < 30; ++i) {
                 // The moving ball goes from x 20 to 92.5 in steps of 2.5, crossing the still ball
                 // at 50, which it is listed after.
                 frames.push_back({BallAt(50, 60, 33, s[1]), BallAt(20 + 2.5 * i, 58, 21, s[0])});
             }
             return frames;
         }},
        {"two balls swap places, and their order in the list",
         [](const auto& s) {
             // Frames 2 and 3 swap the two balls' order in the list; frames 3 and 4 swap which
             // sprite sits at which place.
             return std::vector<std::vector<ABall>>{
                 {BallAt(30, 30, 21, s[0]), BallAt(70, 40, 33, s[1])},
                 {BallAt(70, 40, 33, s[1]), BallAt(30, 30, 21, s[0])},
                 {BallAt(70, 40, 21, s[0]), BallAt(30, 30, 33, s[1])},
                 {BallAt(30, 30, 33, s[1]), BallAt(70, 40, 21, s[0])}};
         }},
        {"a ball half outside the buffer, at every edge",
         [](const auto& s) {
             // The buffer is 120 × 100, so these positions put squares across the left, top, right
             // and bottom edges, and in the last frame wholly outside the top-left corner.
             return std::vector<std::vector<ABall>>{
                 {BallAt(2, 50, 33, s[1]), BallAt(118, 3, 21, s[0])},
                 {BallAt(-3, 50, 33, s[1]), BallAt(119, -4, 21, s[0])},
                 {BallAt(60, 98, 33, s[1]), BallAt(125, 95, 21, s[0])},
                 {BallAt(60, 105, 33, s[1]), BallAt(130, 110, 21, s[0])},
                 {BallAt(60, 50, 33, s[1]), BallAt(-30, -30, 21, s[0])}};
         }},
        {"a ball without a sprite among others",
         [](const auto& s) {
             std::vector<std::vector<ABall>> frames;
             for (int i = 0; i < 10; ++i) {
                 // The middle ball has no sprite and moves 3 pixels a frame through the other two.
                 frames.push_back({BallAt(40 + i, 40, 33, s[1]),
                                   BallAt(45 + 3 * i, 45, 21, nullptr),
                                   BallAt(50 - i, 50, 21, s[0])});
             }
             return frames;
         }},
        {"moves of less than a pixel, across a pixel edge and back",
         [](const auto& s) {
             std::vector<std::vector<ABall>> frames;
             for (int i = 0; i < 20; ++i) {
                 // x runs from 40.3 to 43.53 in 0.17 steps, and y falls from 40.9 to 39.95. Some
                 // steps change a truncated corner and others do not.
                 const double x = 40.3 + 0.17 * i, y = 40.9 - 0.05 * i;
                 frames.push_back({BallAt(x, y, 21, s[0]), BallAt(45, 45, 33, s[1])});
             }
             return frames;
         }},
        {"a ball that stops while another goes on over it",
         [](const auto& s) {
             std::vector<std::vector<ABall>> frames;
             for (int i = 0; i < 20; ++i) {
                 // The first ball moves 3 pixels a frame until frame 8, then stays at x 54 while
                 // the second keeps going over it.
                 const double stopped = i < 8 ? 30 + 3 * i : 30 + 3 * 8;
                 frames.push_back({BallAt(stopped, 50, 33, s[1]), BallAt(20 + 4 * i, 55, 21, s[0]),
                                   BallAt(90, 30 + i, 8, s[2])});
             }
             return frames;
         }},
        {"negative fractions truncate toward zero",
         [](const auto& s) {
             // With a 21-pixel sprite these positions put the square's corner within a pixel of
             // the buffer edge. That is where truncating and rounding down could differ.
             return std::vector<std::vector<ABall>>{{BallAt(10.2, 10.2, 21, s[0])},
                                                    {BallAt(9.8, 9.8, 21, s[0])},
                                                    {BallAt(10.6, 10.6, 21, s[0])}};
         }},
    };
    for (const ADamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new drawing for each case, so every case starts with a whole frame.
        ATwoWayDrawing drawing(120, 100);
        const auto frames = c.frames(s);
        for (size_t f = 0; f < frames.size(); ++f) {
            drawing.Frame(frames[f]);
            // ASSERT stops a case at its first failing frame; SCOPED_TRACE adds the case's name to
            // the message.
            ASSERT_EQ(drawing.FirstDifference(), "") << "frame " << f;
        }
    }
}

TEST(FrameDamage, RedrawsOnlyWhatMoved) {
    auto big = PatternSprite(33, 2);
    auto small = PatternSprite(21, 1);
    ATwoWayDrawing drawing(200, 150);
    const std::vector<ABall> first{BallAt(50, 50, 33, big.get()),
                                   BallAt(150, 100, 21, small.get())};
    // Nothing came before, so the whole 200 × 150 buffer is damaged.
    EXPECT_EQ(drawing.Frame(first), 200 * 150) << "the first frame is whole";
    EXPECT_TRUE(drawing.damage.Whole());

    // The same balls again leave the same placements, so no area and no pixel is redrawn.
    EXPECT_EQ(drawing.Frame(first), 0) << "nothing moved";
    EXPECT_TRUE(drawing.damage.Areas().empty());

    std::vector<ABall> moved = first;
    moved[1].position.x += 1.0; // one pixel right: 22 x 21 pixels change
    EXPECT_EQ(drawing.Frame(moved), 22 * 21);
    ASSERT_EQ(drawing.damage.Areas().size(), 1u);
    // The old and new squares of the 21-pixel ball together: corners at x 139 and 140, so 22
    // pixels wide, and y 89 to 110, 21 pixels tall.
    EXPECT_EQ(drawing.damage.Areas()[0], (AScreenRect{139, 89, 161, 110}));

    moved[1].position.x += 0.2; // 150.2 + 1 still truncates to the same corner
    EXPECT_EQ(drawing.Frame(moved), 0);

    moved[0].position = AVector(120, 40, 0); // a jump: the square left and the one entered
    // The 33-pixel square moves from x 33..66 to x 103..136. The two squares don't overlap, so
    // they stay two areas of 33 × 33 each.
    EXPECT_EQ(drawing.Frame(moved), 2 * 33 * 33);
    EXPECT_EQ(drawing.damage.Areas().size(), 2u);
    EXPECT_EQ(drawing.FirstDifference(), "");

    // Forces the next frame to be whole even though nothing moved; the frame after it is back to
    // nothing.
    drawing.damage.RedrawAll();
    EXPECT_EQ(drawing.Frame(moved), 200 * 150) << "asked for a whole frame";
    EXPECT_EQ(drawing.Frame(moved), 0);
}

TEST(FrameDamage, AnotherBufferSizeIsAWholeFrame) {
    auto sprite = PatternSprite(21, 1);
    AFrameDamage damage;
    const std::vector<ABall> balls{BallAt(50, 50, 21, sprite.get())};
    damage.Next(balls, 200, 150);
    // The second call at the same size, with the same balls, is not whole.
    damage.Next(balls, 200, 150);
    EXPECT_FALSE(damage.Whole());
    // A change of width alone makes the frame whole, with one area covering the new 300 × 150
    // buffer.
    damage.Next(balls, 300, 150);
    EXPECT_TRUE(damage.Whole());
    ASSERT_EQ(damage.Areas().size(), 1u);
    EXPECT_EQ(damage.Areas()[0], (AScreenRect{0, 0, 300, 150}));
    damage.Next(balls, 0, 0);
    EXPECT_TRUE(damage.Areas().empty()) << "an empty buffer has nothing to redraw";
}

// A frame drawn in lent memory whose rows lie further apart than its width (an image's padded
// rows): the same pixels as a frame of its own, and nothing written between its rows.
TEST(FrameDamage, ALentFrameDrawsTheSamePixelsAndNothingBesideIt) {
    // Each row has 5 pixels of padding past its width. Filling them with UNTOUCHED and checking
    // all STRIDE pixels of every row shows whether a draw wrote into them.
    constexpr int WIDTH = 120, HEIGHT = 100, STRIDE = 125;
    constexpr std::uint32_t UNTOUCHED = 0xEEEEEEEE;
    auto big = PatternSprite(33, 2);
    auto small = PatternSprite(21, 1);
    // The lent memory is STRIDE × HEIGHT pixels, and the frame writes into it in place.
    std::vector<std::uint32_t> memory(STRIDE * HEIGHT, UNTOUCHED);
    APixelFrame lent, own;
    lent.Lend(memory.data(), WIDTH, HEIGHT, STRIDE);
    own.Resize(WIDTH, HEIGHT);
    AFrameDamage damage;
    for (int f = 0; f < 40; ++f) {
        // Past every edge and over each other.
        const std::vector<ABall> balls{BallAt(-10 + 4 * f, 50, 33, big.get()),
                                       BallAt(60, 110 - 3 * f, 21, small.get())};
        damage.Next(balls, WIDTH, HEIGHT);
        lent.Draw(damage);
        own.Draw(damage.Placements(), {AScreenRect{0, 0, WIDTH, HEIGHT}});
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < STRIDE; ++x) {
                // Inside the width the lent frame must match the frame drawn whole in its own
                // memory; beyond it the padding must still hold UNTOUCHED.
                const std::uint32_t expected = x < WIDTH ? own.At(x, y) : UNTOUCHED;
                ASSERT_EQ(memory[y * STRIDE + x], expected)
                    << "frame " << f << " at " << x << "," << y;
            }
        }
    }
}

// A background with bits the sprites leave clear (a padding byte read as alpha): each frame,
// drawn only where it changed, is the black frame with those bits in every pixel, where balls
// overlap too.
TEST(FrameDamage, ABackgroundIsInEveryPixel) {
    constexpr int WIDTH = 120, HEIGHT = 100;
    // Only the top byte is set, which the pattern sprites never use, so every opaque pixel must
    // equal the black one ORed with it.
    constexpr std::uint32_t BACKGROUND = 0xFF000000u;
    auto big = PatternSprite(33, 2);
    auto small = PatternSprite(21, 1);
    APixelFrame black, opaque;
    black.Resize(WIDTH, HEIGHT);
    opaque.Resize(WIDTH, HEIGHT);
    opaque.SetBackground(BACKGROUND);
    AFrameDamage damage;
    for (int f = 0; f < 30; ++f) {
        const std::vector<ABall> balls{BallAt(20 + 3 * f, 50, 33, big.get()),
                                       BallAt(60, 90 - 2 * f, 21, small.get())};
        damage.Next(balls, WIDTH, HEIGHT);
        // The black frame is redrawn whole each frame as the reference, while the frame with the
        // background is drawn only where damaged.
        black.Draw(damage.Placements(), {AScreenRect{0, 0, WIDTH, HEIGHT}});
        opaque.Draw(damage);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                ASSERT_EQ(opaque.At(x, y), black.At(x, y) | BACKGROUND)
                    << "frame " << f << " at " << x << "," << y;
            }
        }
    }
}

// The real thing: a 50-ball scene built and stepped as the saver does, every frame compared.
TEST(FrameDamage, FiftyBallSceneOverThousandsOfFrames) {
    constexpr int WIDTH = 1920, HEIGHT = 1080, FRAMES = 2000;
    std::vector<std::unique_ptr<APixelSprite>> sprites;
    ABallEnvironment world;
    SetSceneBox(world, WIDTH, HEIGHT);
    // Fifty balls with seed 2024. Each sprite request makes a pattern sprite seeded by its size
    // class, and `sprites` owns them, so the release callback does nothing.
    BuildBallScene(
        world, WIDTH, HEIGHT, 50, 2024,
        [&sprites](int sizeClass, double diameter) -> ASpriteHandle {
            sprites.push_back(PatternSprite(SpriteSide(diameter), 100u + sizeClass));
            return sprites.back().get();
        },
        [](ASpriteHandle) {});
    ASSERT_EQ(world.balls.size(), 50u);
    ATwoWayDrawing drawing(WIDTH, HEIGHT);
    long long redrawn = 0;
    for (int f = 0; f < FRAMES; ++f) {
        // Each frame is drawn and compared before the world steps, so frame 0 is the scene as
        // built.
        redrawn += drawing.Frame(world.balls);
        ASSERT_EQ(drawing.FirstDifference(), "") << "frame " << f;
        world.Step(StepLength(7));
    }
    // Far less than whole frames: the point of drawing only what changed.
    EXPECT_LT(redrawn, static_cast<long long>(WIDTH) * HEIGHT * FRAMES / 5);
}

TEST(GroupAreas, CloseAreasTogetherFarAreasApart) {
    const struct {
        const char* what;
        std::vector<AScreenRect> areas;
        size_t groups;
    } cases[] = {
        {"none", {}, 0},
        {"one", {{10, 10, 40, 40}}, 1},
        {"side by side", {{10, 10, 40, 40}, {40, 10, 70, 40}}, 1},
        {"overlapping", {{10, 10, 40, 40}, {30, 20, 60, 50}}, 1},
        {"a little apart", {{10, 10, 40, 40}, {45, 12, 75, 42}}, 1},
        {"far apart", {{10, 10, 40, 40}, {1500, 900, 1530, 930}}, 2},
        // 20 000 pixels between two balls cost less than handing each on alone; 100 000 more.
        {"a ball's width apart in a row", {{100, 100, 200, 200}, {300, 100, 400, 200}}, 1},
        {"ten balls' widths apart in a row", {{100, 100, 200, 200}, {1100, 100, 1200, 200}}, 2},
        {"opposite corners and the middle",
         {{0, 0, 50, 50}, {1870, 1030, 1920, 1080}, {935, 515, 985, 565}},
         3},
        {"two clusters",
         {{100, 100, 130, 130},
          {1700, 900, 1730, 930},
          {132, 101, 162, 131},
          {1690, 931, 1720, 961}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AAreaGroup> groups = GroupAreas(c.areas);
        EXPECT_EQ(groups.size(), c.groups);
        size_t areas = 0;
        for (const AAreaGroup& g : groups) {
            long long pixels = 0;
            for (const AScreenRect& a : g.areas) {
                pixels += Area(a);
                // An area equal to its intersection with the box lies wholly inside the box.
                EXPECT_EQ(Intersection(g.box, a), a) << "an area outside its group's box";
            }
            // Each area that joined saves one handing-on and may cost no more than that.
            const long long handoversSaved = static_cast<long long>(g.areas.size()) - 1;
            // A group of n areas may spend at most n − 1 handovers' worth of unchanged pixels.
            // Side by side, the box is 60 × 30 = 1 800, exactly the two 900-pixel areas, so it
            // spends none.
            EXPECT_LE(Area(g.box), pixels + handoversSaved * HANDOVER_PIXELS)
                << "more unchanged pixels than the handing-on they save";
            areas += g.areas.size();
        }
        // The per-group counts must add up to the input count.
        EXPECT_EQ(areas, c.areas.size()) << "every area in exactly one group";
    }
}

} // namespace
