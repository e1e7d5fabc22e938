// The display mode's drawing path, frame after frame: the scene (linux/PixelScene.h) redraws what
// changed, the areas it names go into an image of the window's pixel format (x11/ImageTransfer.h),
// and that image must always equal a full redraw of the same balls, whatever the balls do, after a
// repaint and after a new layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scene/FrameDamage.h"
#include "linux/BallPictures.h"
#include "linux/PixelScene.h"
#include "x11/ImageTransfer.h"

namespace {

AImageFormat FormatOf(int bitsPerPixel, int width) {
    AImageFormat format;
    format.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 16) {
        format.redMask = 0xF800;
        format.greenMask = 0x07E0;
        format.blueMask = 0x001F;
    }
    format.bytesPerLine = width * bitsPerPixel / 8 + 8; // with padding
    return format;
}

// The X half's image and the window it is shown in. Only the areas that Draw names are written
// into the image (where the image holds the frame's own pixel format, the scene draws straight
// into it) and sent on to the window; the window can lose its pixels.
class AWindowImage {
public:
    AWindowImage(APixelScene& scene, int bitsPerPixel, bool drawnInImage)
        : scene(scene), bitsPerPixel(bitsPerPixel), drawnInImage(drawnInImage) {}
    // A new layout, and the X half's new image of the window's size.
    void LayOut(int width, int height, unsigned seed) {
        format = FormatOf(bitsPerPixel, width);
        image.assign(static_cast<size_t>(format.bytesPerLine) * height, 0xA5);
        window = image;
        if (drawnInImage) {
            scene.Layout(width, height, seed, reinterpret_cast<std::uint32_t*>(image.data()),
                         format.bytesPerLine / 4);
        } else {
            scene.Layout(width, height, seed);
        }
    }
    // The same scene at another size of the same shape, in a new image of that size.
    bool ReScale(int width, int height) {
        format = FormatOf(bitsPerPixel, width);
        image.assign(static_cast<size_t>(format.bytesPerLine) * height, 0xA5);
        window = image;
        return drawnInImage ? scene.Rescale(width, height,
                                            reinterpret_cast<std::uint32_t*>(image.data()),
                                            format.bytesPerLine / 4)
                            : scene.Rescale(width, height);
    }
    void Frame() {
        const int bytesPerPixel = bitsPerPixel / 8;
        for (const AScreenRect& area : scene.Draw()) {
            if (!drawnInImage) {
                TransferArea(scene.Frame(), area, format, image.data());
            }
            for (int y = area.top; y < area.bottom; ++y) {
                const size_t at = static_cast<size_t>(y) * format.bytesPerLine +
                                  static_cast<size_t>(area.left) * bytesPerPixel;
                std::copy_n(&image[at], area.Width() * bytesPerPixel, &window[at]);
            }
        }
    }
    void LoseWindowPixels() { std::fill(window.begin(), window.end(), 0x3C); }
    // The pixels a full redraw of the same balls gives, in the same format.
    std::vector<unsigned char> FullRedraw() const {
        AFrameDamage fresh;
        fresh.Next(scene.World().balls, scene.Width(), scene.Height());
        APixelFrame full;
        full.Resize(scene.Width(), scene.Height());
        full.Draw(fresh);
        std::vector<unsigned char> redrawn(window.size(), 0xA5);
        TransferArea(full, AScreenRect{0, 0, scene.Width(), scene.Height()}, format,
                     redrawn.data());
        return redrawn;
    }
    // The first pixel where the window differs from a full redraw (row padding aside).
    std::string FirstDifference() const {
        const std::vector<unsigned char> full = FullRedraw();
        const int bytesPerPixel = bitsPerPixel / 8;
        for (int y = 0; y < scene.Height(); ++y) {
            for (int i = 0; i < scene.Width() * bytesPerPixel; ++i) {
                const size_t at = static_cast<size_t>(y) * format.bytesPerLine + i;
                if (full[at] != window[at]) {
                    return "pixel " + std::to_string(i / bytesPerPixel) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }

    APixelScene& scene;
    int bitsPerPixel;
    bool drawnInImage;
    AImageFormat format;
    std::vector<unsigned char> image;
    std::vector<unsigned char> window;
};

constexpr int WIDTH = 160, HEIGHT = 120;

void Place(APixelScene& scene, size_t ball, double x, double y) {
    scene.World().balls[ball].position = AVector(x, y, 0.0);
}

// Balls that a case does not move wait outside the window.
void ParkAllBut(APixelScene& scene, size_t moved) {
    for (size_t i = moved; i < scene.World().balls.size(); ++i) {
        Place(scene, i, -500.0, -500.0);
    }
}

struct AFramesCase {
    const char* what;
    int ballCount;
    int frames;
    // Sets frame f up: moves balls, steps the world, loses the window's pixels ...
    std::function<void(APixelScene& scene, AWindowImage& image, int f)> frame;
};

TEST(PixelDrawing, EveryFrameInTheWindowEqualsAFullRedraw) {
    const AFramesCase cases[] = {
        {"a ball passes through a still, overlapping ball", 4, 40,
         [](APixelScene& s, AWindowImage&, int f) {
             ParkAllBut(s, 2);
             Place(s, 0, 80, 60);
             Place(s, 1, 30 + 2.5 * f, 58);
         }},
        {"balls half outside the window, at every edge", 4, 6,
         [](APixelScene& s, AWindowImage&, int f) {
             const double edges[6][4] = {{2, 60, 158, 3},     {-4, 60, 161, -5},
                                         {80, 118, 157, 117}, {80, 125, 170, 130},
                                         {80, 60, -40, -40},  {1, 1, 159, 119}};
             ParkAllBut(s, 2);
             Place(s, 0, edges[f][0], edges[f][1]);
             Place(s, 1, edges[f][2], edges[f][3]);
         }},
        {"a ball that stops while another goes on over it", 4, 30,
         [](APixelScene& s, AWindowImage&, int f) {
             ParkAllBut(s, 3);
             Place(s, 0, f < 12 ? 40 + 3 * f : 40 + 3 * 12, 60);
             Place(s, 1, 20 + 4 * f, 64);
             Place(s, 2, 120, 20 + f);
         }},
        {"a ball leaves the window and comes back", 3, 16,
         [](APixelScene& s, AWindowImage&, int f) {
             ParkAllBut(s, 1);
             Place(s, 0, 80 + 20 * (f < 8 ? f : 16 - f), 60);
         }},
        {"moves of less than a pixel, across pixel edges and back", 3, 30,
         [](APixelScene& s, AWindowImage&, int f) {
             ParkAllBut(s, 2);
             Place(s, 0, 70.3 + 0.17 * f, 60.9 - 0.05 * f);
             Place(s, 1, 75, 62);
         }},
        {"the world's own motion with 50 balls", 50, 300,
         [](APixelScene& s, AWindowImage&, int) { s.Update(); }},
        {"the window loses its pixels and is shown whole again", 21, 60,
         [](APixelScene& s, AWindowImage& image, int f) {
             s.Update();
             if (f % 20 == 10) {
                 image.LoseWindowPixels();
                 s.ShowWhole();
             }
         }},
        {"laid out again at other sizes", 21, 90,
         [](APixelScene& s, AWindowImage& image, int f) {
             s.Update();
             if (f == 30 || f == 60) {
                 image.LayOut(f == 30 ? 200 : 90, f == 30 ? 150 : 70, 5u + f);
             }
         }},
        {"rescaled to sizes of the same shape, larger and smaller", 21, 90,
         [](APixelScene& s, AWindowImage& image, int f) {
             s.Update();
             if (f == 30 || f == 60) {
                 ASSERT_TRUE(image.ReScale(f == 30 ? 240 : 120, f == 30 ? 180 : 90));
             }
         }},
    };
    struct AImageKind {
        const char* what;
        int bits;
        bool drawnInImage;
    };
    const AImageKind kinds[] = {{"drawn straight into a 32-bit image", 32, true},
                                {"copied into a 32-bit image", 32, false},
                                {"copied into a 16-bit image", 16, false}};
    for (const AImageKind& kind : kinds) {
        for (const AFramesCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.what);
            APixelScene scene(c.ballCount, 7, BallPicture);
            AWindowImage image(scene, kind.bits, kind.drawnInImage);
            image.LayOut(WIDTH, HEIGHT, 2024);
            image.Frame();
            ASSERT_EQ(image.FirstDifference(), "") << "the first frame";
            for (int f = 0; f < c.frames; ++f) {
                c.frame(scene, image, f);
                image.Frame();
                ASSERT_EQ(image.FirstDifference(), "") << "frame " << f;
            }
        }
    }
}

TEST(PixelDrawing, AfterTheFirstFrameOnlyChangesAreShown) {
    APixelScene scene(21, 7, BallPicture);
    scene.Layout(WIDTH, HEIGHT, 1);
    const std::vector<AScreenRect> first = scene.Draw();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (AScreenRect{0, 0, WIDTH, HEIGHT}));
    EXPECT_TRUE(scene.Draw().empty()) << "nothing moved";
    scene.ShowWhole();
    const std::vector<AScreenRect> whole = scene.Draw();
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], (AScreenRect{0, 0, WIDTH, HEIGHT}));
    EXPECT_TRUE(scene.Draw().empty()) << "shown whole once";
}

} // namespace
