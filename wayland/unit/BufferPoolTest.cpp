// Buffers that the compositor holds and releases in any order: every frame, drawn only where it
// changed into whichever buffer is free after that buffer caught up (what it missed copied from
// the buffer sent last), must equal a full redraw of the same balls with every pixel opaque, and
// the damage must cover every pixel that differs from the frame before.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "linux/BallPictures.h"
#include "linux/PixelScene.h"
#include "scene/FrameDamage.h"
#include "scene/PixelFrame.h"
#include "wayland/AreaCopy.h"
#include "wayland/BufferFrame.h"
#include "wayland/BufferPool.h"
#include "wayland/OpaqueAreas.h"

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
            const ABufferCatchUp catchUp = buffers.pool.CatchUp(*index);
            if (frame == 0) {
                scene.Layout(WIDTH, HEIGHT, 99 + seed, memory, WIDTH);
            } else {
                scene.Advance(3.0);
            }
            const std::vector<AScreenRect> changed = DrawIntoBuffer(
                scene, catchUp, catchUp.from ? buffers.memory[*catchUp.from].data() : nullptr,
                memory, WIDTH);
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

TEST(BufferPool, ABufferCatchesUpFromTheOneSentLast) {
    ABufferPool pool;
    pool.Reset(100, 50);
    const AScreenRect whole{0, 0, 100, 50};
    // The first buffer of a size has nothing to copy from: its frame is drawn whole.
    const std::size_t first = pool.Add();
    ABufferCatchUp catchUp = pool.CatchUp(first);
    EXPECT_FALSE(catchUp.from);
    EXPECT_EQ(catchUp.areas, std::vector<AScreenRect>{whole});
    EXPECT_EQ(pool.Send(first, {whole}), std::vector<AScreenRect>{whole});
    // The compositor holds the first: the next frame needs a second buffer, which takes all of
    // the first and is damaged whole.
    EXPECT_FALSE(pool.Free());
    const std::size_t second = pool.Add();
    catchUp = pool.CatchUp(second);
    EXPECT_EQ(catchUp.from, first);
    EXPECT_EQ(catchUp.areas, std::vector<AScreenRect>{whole});
    EXPECT_EQ(pool.Send(second, {{30, 30, 40, 40}}), std::vector<AScreenRect>{whole});
    // The first comes back and takes only the second frame's change from the second.
    pool.Release(first);
    ASSERT_EQ(pool.Free(), first);
    catchUp = pool.CatchUp(first);
    EXPECT_EQ(catchUp.from, second);
    EXPECT_EQ(catchUp.areas, (std::vector<AScreenRect>{{30, 30, 40, 40}}));
    EXPECT_EQ(pool.Send(first, {{50, 0, 60, 10}}), (std::vector<AScreenRect>{{50, 0, 60, 10}}));
    // A buffer released before the next frame is reused and lacks nothing.
    pool.Release(first);
    catchUp = pool.CatchUp(first);
    EXPECT_FALSE(catchUp.from);
    EXPECT_TRUE(catchUp.areas.empty());
    // After Reset (a new size) every buffer is gone.
    pool.Reset(200, 100);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_FALSE(pool.Free());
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
    EXPECT_EQ(pool.CatchUp(waiting).areas,
              (std::vector<AScreenRect>{{0, 0, last + 1, 2 * last + 1}}));
}

// Areas partly outside a small frame whose rows are longer than it is wide, and the pixels of the
// frame they cover (the row's tail past the width is not the frame's).
constexpr int SMALL_WIDTH = 6;
constexpr int SMALL_HEIGHT = 4;
constexpr int SMALL_STRIDE = 8;
const std::vector<AScreenRect> SMALL_AREAS = {{1, 1, 3, 2}, {4, 2, 9, 9}, {-3, -3, 1, 1}};

bool InSmallAreas(int x, int y) {
    return (y == 1 && x >= 1 && x < 3) || (y >= 2 && x >= 4 && x < SMALL_WIDTH) ||
           (x == 0 && y == 0);
}

// Pixels that differ from each other.
std::vector<std::uint32_t> SmallPixels() {
    std::vector<std::uint32_t> pixels(SMALL_STRIDE * SMALL_HEIGHT);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint32_t>(i + 1) * 0x010101u;
    }
    return pixels;
}

TEST(CopyAreas, CopiesOnlyTheAreasClippedToTheFrame) {
    const std::vector<std::uint32_t> from = SmallPixels();
    std::vector<std::uint32_t> to(from.size(), 0);
    CopyAreas(from.data(), to.data(), SMALL_WIDTH, SMALL_HEIGHT, SMALL_STRIDE, SMALL_AREAS);
    for (int y = 0; y < SMALL_HEIGHT; ++y) {
        for (int x = 0; x < SMALL_STRIDE; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::size_t at = static_cast<std::size_t>(y) * SMALL_STRIDE + x;
            EXPECT_EQ(to[at], InSmallAreas(x, y) ? from[at] : 0u);
        }
    }
}

} // namespace
