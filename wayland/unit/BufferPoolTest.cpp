// Buffers that the compositor holds and releases in any order: every frame, drawn only where it
// changed and where the buffer missed frames sent meanwhile, into whichever buffer is free, must
// equal a full redraw of the same balls with every pixel opaque, and the damage must cover every
// pixel that differs from the frame before.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "linux/BallPictures.h"
#include "linux/PixelScene.h"
#include "scene/FrameDamage.h"
#include "scene/PixelFrame.h"
#include "wayland/BufferFrame.h"
#include "wayland/BufferPool.h"
#include "wayland/OpaqueBits.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The frame of the balls where they are now, drawn whole.
std::vector<std::uint32_t> FullRedraw(APixelScene& scene) {
    std::vector<ASpritePlacement> placements;
    for (const ABall& ball : scene.World().balls) {
        if (ball.sprite != nullptr) {
            placements.push_back({ball.sprite, SpriteSquareOf(ball)});
        }
    }
    APixelFrame frame;
    frame.Resize(scene.Width(), scene.Height());
    frame.Draw(placements, {AScreenRect{0, 0, scene.Width(), scene.Height()}});
    return frame.Pixels();
}

bool Covered(const std::vector<AScreenRect>& areas, int x, int y) {
    for (const AScreenRect& area : areas) {
        if (area.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

// A surface's buffers: memory the compositor may hold, released in an order the seed decides.
struct ASurfaceBuffers {
    explicit ASurfaceBuffers(unsigned seed) : random(seed) {}

    std::mt19937 random;
    ABufferPool pool;
    std::vector<std::vector<std::uint32_t>> memory;
    std::vector<std::size_t> held; // buffers the compositor holds, oldest first

    // The compositor releases some of the buffers it holds, in any order, but always keeps the
    // one on screen at most until a newer one came.
    void ReleaseSome() {
        for (std::size_t i = 0; i < held.size();) {
            if (random() % 3 != 0 || (held.size() == MAX_BUFFERS && i == 0)) {
                pool.Release(held[i]);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    // A buffer to draw into, made when none is free; empty when the surface must wait.
    std::optional<std::size_t> Take() {
        std::optional<std::size_t> free = pool.Free();
        if (!free && pool.CanAdd()) {
            free = pool.Add();
            // Its pixels are whatever the new memory holds.
            memory.emplace_back(static_cast<std::size_t>(WIDTH) * HEIGHT, 0xDEADBEEFu);
        }
        return free;
    }
};

TEST(BufferPool, EveryFrameInAnyBufferEqualsTheFullRedraw) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        APixelScene scene(30, 20, BallPicture);
        ASurfaceBuffers buffers(seed);
        buffers.pool.Reset(WIDTH, HEIGHT);
        std::vector<std::uint32_t> shown; // the frame the compositor shows
        for (int frame = 0; frame < 150; ++frame) {
            SCOPED_TRACE(frame);
            buffers.ReleaseSome();
            const std::optional<std::size_t> index = buffers.Take();
            if (!index) {
                // No buffer free: the frame waits for a release.
                continue;
            }
            std::uint32_t* memory = buffers.memory[*index].data();
            const std::vector<AScreenRect> missing = buffers.pool.Missing(*index);
            if (frame == 0) {
                scene.Layout(WIDTH, HEIGHT, 99 + seed, memory, WIDTH);
            } else {
                scene.Advance(3.0);
            }
            const std::vector<AScreenRect> changed = DrawIntoBuffer(scene, missing, memory, WIDTH);
            if (changed.empty()) {
                continue; // nothing moved: the buffer is not sent
            }
            const std::vector<AScreenRect> damage = buffers.pool.Send(*index, changed);
            buffers.held.push_back(*index);

            // Every pixel sent is opaque: a compositor may take the padding byte as alpha.
            std::vector<std::uint32_t> expected = FullRedraw(scene);
            for (std::uint32_t& pixel : expected) {
                pixel |= OPAQUE_BITS;
            }
            ASSERT_EQ(buffers.memory[*index], expected) << "buffer " << *index;
            if (!shown.empty()) {
                for (int y = 0; y < HEIGHT; ++y) {
                    for (int x = 0; x < WIDTH; ++x) {
                        const std::size_t at = static_cast<std::size_t>(y) * WIDTH + x;
                        if (shown[at] != expected[at]) {
                            ASSERT_TRUE(Covered(damage, x, y))
                                << "pixel " << x << "," << y << " changed without damage";
                        }
                    }
                }
            }
            shown = expected;
        }
        EXPECT_GT(buffers.pool.Count(), 1u) << "the case never used more than one buffer";
    }
}

TEST(BufferPool, ABufferMissesWhatWasSentMeanwhile) {
    ABufferPool pool;
    pool.Reset(100, 50);
    const AScreenRect whole{0, 0, 100, 50};
    // The first buffer of a size lacks the whole frame.
    const std::size_t first = pool.Add();
    EXPECT_EQ(pool.Missing(first), std::vector<AScreenRect>{whole});
    EXPECT_EQ(pool.Send(first, {whole}), std::vector<AScreenRect>{whole});
    // The compositor holds the first: the next frame needs a second buffer, which lacks all of
    // the frame and is damaged whole.
    EXPECT_FALSE(pool.Free());
    const std::size_t second = pool.Add();
    EXPECT_EQ(pool.Missing(second), std::vector<AScreenRect>{whole});
    EXPECT_EQ(pool.Send(second, {{30, 30, 40, 40}}), std::vector<AScreenRect>{whole});
    // The first comes back and lacks only the second frame's change.
    pool.Release(first);
    ASSERT_EQ(pool.Free(), first);
    EXPECT_EQ(pool.Missing(first), (std::vector<AScreenRect>{{30, 30, 40, 40}}));
    EXPECT_EQ(pool.Send(first, {{50, 0, 60, 10}}), (std::vector<AScreenRect>{{50, 0, 60, 10}}));
    // A buffer released before the next frame is reused and lacks nothing.
    pool.Release(first);
    EXPECT_TRUE(pool.Missing(first).empty());
    // After Reset (a new size) every buffer is gone.
    pool.Reset(200, 100);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_FALSE(pool.Free());
}

// A compositor that copies each buffer as it comes releases it at once, so more than one buffer
// may be free when a frame is drawn: the one that lacks least must be taken, or every frame is
// drawn twice where it changed.
TEST(BufferPool, OfTheFreeBuffersTheOneThatLacksLeastIsTaken) {
    const AScreenRect small{0, 0, 10, 10};
    const AScreenRect large{0, 0, 60, 40};
    struct ACase {
        const char* name;
        std::vector<std::pair<std::size_t, AScreenRect>> sent; // buffer, changed areas
        bool lastHeld; // the compositor still holds the buffer sent last
        std::size_t expected;
    };
    const ACase cases[] = {
        {"the second was sent last", {{0, small}, {1, small}}, false, 1},
        {"the first was sent last", {{0, small}, {1, small}, {0, small}}, false, 0},
        {"the second missed less", {{0, small}, {1, large}, {2, small}}, true, 1},
        {"the first missed less", {{1, small}, {0, large}, {2, small}}, true, 0},
        {"a buffer never sent lacks the whole frame", {{1, small}}, false, 1},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        ABufferPool pool;
        pool.Reset(100, 50);
        for (int i = 0; i < 3; ++i) {
            pool.Add();
        }
        for (std::size_t i = 0; i < c.sent.size(); ++i) {
            const auto& [buffer, changed] = c.sent[i];
            pool.Send(buffer, {changed});
            if (!c.lastHeld || i + 1 < c.sent.size()) {
                pool.Release(buffer);
            }
        }
        EXPECT_EQ(pool.Free(), c.expected);
    }
}

TEST(BufferPool, ManyMissedAreasBecomeTheirBoundingBox) {
    ABufferPool pool;
    pool.Reset(1000, 1000);
    const std::size_t waiting = pool.Add();
    pool.Send(waiting, {});
    pool.Release(waiting);
    const std::size_t busy = pool.Add();
    for (int i = 0; i <= static_cast<int>(MAX_MISSED_AREAS); ++i) {
        pool.Send(busy, {{i, 2 * i, i + 1, 2 * i + 1}});
        pool.Release(busy);
    }
    const int last = static_cast<int>(MAX_MISSED_AREAS);
    EXPECT_EQ(pool.Missing(waiting), (std::vector<AScreenRect>{{0, 0, last + 1, 2 * last + 1}}));
}

} // namespace
