/*
 * Renders the ball pictures and icons into AImage and writes them as files. RenderBallPicture
 * colours each pixel from PicturePixelTerms, the averages the weights were fitted on, so the
 * reference pixels come out as the reference colours. The icons use ACanvas, which holds
 * premultiplied colour and coverage as doubles. It paints balls of any centre and size over what
 * is already there, in call order, using 8 x 8 sub-samples, and rounds to bytes only in ToImage.
 * WriteAllPictures writes the four bitmaps in BallPictures order, then the two icon files, each
 * holding one image per IconSides entry.
 */
#include "Pictures.h"

#include <cmath>

#include "resources/ResourceIds.h"

namespace imagegen {

namespace {

std::uint8_t ToByte(double v) {
    if (v <= 0.0) {
        return 0;
    }
    if (v >= 255.0) {
        return 255;
    }
    // Clamps, then rounds half up: 127.5 gives 128, -3 gives 0 and 300 gives 255.
    return static_cast<std::uint8_t>(std::floor(v + 0.5));
}

double Clamp255(double v) {
    return v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
}

// A canvas of premultiplied red, green, blue (0..255) and coverage (0..1) per pixel.
struct ACanvas {
    int side;
    std::vector<double> px; // side · side · 4

    ACanvas(int s, double r, double g, double b, double a)
        : side(s), px(static_cast<size_t>(s) * s * 4) {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r * a;
            px[i + 1] = g * a;
            px[i + 2] = b * a;
            px[i + 3] = a;
        }
    }

    // Paints a shaded ball of centre (cx, cy) and radius r, in pixels, over what is there.
    void PaintBall(const ABallShading& shading, double cx, double cy, double r) {
        constexpr int SUB = 8;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                double sum[3] = {0.0, 0.0, 0.0};
                int inside = 0;
                for (int sy = 0; sy < SUB; ++sy) {
                    for (int sx = 0; sx < SUB; ++sx) {
                        const double u = (x + (sx + 0.5) / SUB - cx) / r;
                        const double v = (y + (sy + 0.5) / SUB - cy) / r;
                        if (u * u + v * v >= 1.0) {
                            continue;
                        }
                        const AColour c = shading.ColourAt(u, v);
                        for (int k = 0; k < 3; ++k) {
                            // Each sub-sample is clamped before summing, so fit values outside
                            // 0..255 cannot push the average out of range.
                            sum[k] += Clamp255(c[k]);
                        }
                        ++inside;
                    }
                }
                if (inside == 0) {
                    continue;
                }
                const double cover = static_cast<double>(inside) / (SUB * SUB);
                double* p = &px[(static_cast<size_t>(y) * side + x) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Composites over what is there: the ball is opaque, so its premultiplied
                    // share is the sum divided by all 64 sub-samples. A half-covered pixel on
                    // opaque white keeps 127.5 of the white plus half the ball's average colour.
                    p[k] = p[k] * (1.0 - cover) + sum[k] / (SUB * SUB);
                }
                p[3] = p[3] * (1.0 - cover) + cover;
            }
        }
    }

    AImage ToImage() const {
        AImage image(side, side);
        for (size_t i = 0; i < px.size(); i += 4) {
            const double a = px[i + 3];
            std::uint8_t* out = &image.rgba[i];
            for (int k = 0; k < 3; ++k) {
                // Undoes the premultiplication; fully transparent pixels become black.
                out[k] = a > 0.0 ? ToByte(px[i + k] / a) : 0;
            }
            out[3] = ToByte(a * 255.0);
        }
        return image;
    }
};

} // namespace

const std::vector<ABallPictureSpec>& BallPictures() {
    // Built once, on the first call; this order sets the order in which files are written and
    // which entry ReferenceFor falls back to.
    static const std::vector<ABallPictureSpec> pictures = {
        {ORANGE_PICTURE_ID, "BallOrange.bmp", {{205, 116, 29}, {255, 255, 148}, {34, 19, 5}}},
        {BLUE_PICTURE_ID, "BallBlue.bmp", {{22, 108, 205}, {141, 250, 255}, {3, 18, 34}}},
        {GREEN_PICTURE_ID, "BallGreen.bmp", {{87, 149, 69}, {223, 255, 199}, {14, 25, 11}}},
        {RED_PICTURE_ID, "BallRed.bmp", {{206, 42, 29}, {255, 210, 148}, {35, 8, 5}}},
    };
    return pictures;
}

const ABallReference& ReferenceFor(int resourceId) {
    for (const ABallPictureSpec& p : BallPictures()) {
        if (p.resourceId == resourceId) {
            return p.reference;
        }
    }
    // An unknown number falls back to the first entry, the orange ball.
    return BallPictures().front().reference;
}

AImage RenderBallPicture(const ABallReference& reference) {
    const ABallShading shading(reference);
    AImage image(PICTURE_SIDE, PICTURE_SIDE);
    for (int y = 0; y < PICTURE_SIDE; ++y) {
        for (int x = 0; x < PICTURE_SIDE; ++x) {
            // Outside the disc the terms are zero, so the colour is 0 and the outside stays black;
            // alpha is always opaque.
            const AColour c = shading.ColourOf(PicturePixelTerms(x, y));
            std::uint8_t* p = image.At(x, y);
            for (int k = 0; k < 3; ++k) {
                p[k] = ToByte(c[k]);
            }
            p[3] = 255;
        }
    }
    return image;
}

AImage RenderMainIcon(int side) {
    ACanvas canvas(side, 255.0, 255.0, 255.0, 1.0);
    const double s = side;
    // Painted in order, so the blue and orange balls cover the red wherever they overlap; for side
    // 32 the red ball has centre (11.84, 20.16) and radius 11.2.
    canvas.PaintBall(ABallShading(ReferenceFor(RED_PICTURE_ID)), 0.37 * s, 0.63 * s, 0.35 * s);
    canvas.PaintBall(ABallShading(ReferenceFor(BLUE_PICTURE_ID)), 0.76 * s, 0.25 * s, 0.21 * s);
    canvas.PaintBall(ABallShading(ReferenceFor(ORANGE_PICTURE_ID)), 0.83 * s, 0.78 * s, 0.14 * s);
    return canvas.ToImage();
}

AImage RenderRedBallIcon(int side) {
    ACanvas canvas(side, 0.0, 0.0, 0.0, 0.0);
    const double s = side;
    // A radius of 0.47 of the side leaves the corners uncovered, so they stay fully transparent.
    canvas.PaintBall(ABallShading(ReferenceFor(RED_PICTURE_ID)), 0.5 * s, 0.5 * s, 0.47 * s);
    return canvas.ToImage();
}

const std::vector<int>& IconSides() {
    // 32 comes first, so it becomes the first entry of each icon file.
    static const std::vector<int> sides = {32, 16, 48};
    return sides;
}

std::vector<std::string> WriteAllPictures(const std::string& folder) {
    std::vector<std::string> written;
    for (const ABallPictureSpec& p : BallPictures()) {
        if (!WriteFile(folder + "/" + p.fileName, EncodeBmp24(RenderBallPicture(p.reference)))) {
            // Stops at the first failed write and returns an empty list; files already written are
            // left in place.
            return {};
        }
        written.push_back(p.fileName);
    }
    std::vector<AImage> main;
    std::vector<AImage> red;
    for (int side : IconSides()) {
        main.push_back(RenderMainIcon(side));
        red.push_back(RenderRedBallIcon(side));
    }
    if (!WriteFile(folder + "/" + MAIN_ICON_FILE, EncodeIco(main)) ||
        !WriteFile(folder + "/" + RED_BALL_ICON_FILE, EncodeIco(red))) {
        return {};
    }
    written.push_back(MAIN_ICON_FILE);
    written.push_back(RED_BALL_ICON_FILE);
    return written;
}

} // namespace imagegen
