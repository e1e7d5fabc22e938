// The committed pictures and icons: the generator reproduces them exactly, and they show what
// the saver relies on (reference colours, a pure black outside, the icons' backgrounds).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Pictures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Le32(const Bytes& b, size_t at) {
    // The top byte is widened to 32 bits first, so shifting it by 24 stays unsigned.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
unsigned Le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

struct ARgb {
    int r, g, b;
};

// A 24-bit bottom-up BMP as the resource compiler and LoadBitmap read it.
class ABmp {
public:
    explicit ABmp(const Bytes& bytes) : data(bytes) {}
    bool Valid() const {
        // Requires more than the 54 header bytes and a file-size field equal to the actual size.
        return data.size() > 54 && data[0] == 'B' && data[1] == 'M' && Le32(data, 2) == data.size();
    }
    // Width, height and bit count sit at bytes 18, 22 and 28: the 14-byte file header plus their
    // offsets inside the info header.
    int Width() const { return static_cast<int>(Le32(data, 18)); }
    int Height() const { return static_cast<int>(Le32(data, 22)); }
    int Bits() const { return static_cast<int>(Le16(data, 28)); }
    ARgb At(int x, int y) const {
        // The same padded stride the encoder uses: width 342 gives 1029 / 4 · 4 = 1028 bytes.
        const size_t row = (Width() * 3 + 3) / 4 * 4;
        // Rows are stored bottom-up, so picture row y is file row Height − 1 − y, counted from the
        // pixel offset held at byte 10.
        const size_t o = Le32(data, 10) + (Height() - 1 - y) * row + x * 3;
        // The file stores blue, green, red; this reverses them.
        return {data[o + 2], data[o + 1], data[o]};
    }

private:
    Bytes data;
};

std::string Resource(const std::string& name) {
    return std::string(RESOURCES_DIR) + "/" + name;
}

// The names WriteAllPictures reports, in the same order.
std::vector<std::string> GeneratedFiles() {
    std::vector<std::string> names;
    for (const auto& p : imagegen::BallPictures()) {
        names.push_back(p.fileName);
    }
    names.push_back(imagegen::MAIN_ICON_FILE);
    names.push_back(imagegen::RED_BALL_ICON_FILE);
    return names;
}

TEST(Imagegen, ProgramReproducesTheCommittedFilesByteForByte) {
    namespace fs = std::filesystem;
    // Clock ticks make the folder name differ between runs.
    const fs::path folder =
        fs::temp_directory_path() /
        ("imagegen-test-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    // Both paths are quoted so that spaces in them survive the shell.
    const std::string command =
        std::string("\"") + IMAGEGEN_PROGRAM + "\" \"" + folder.string() + "\"";
    // The program must exit with 0, its success status.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const std::string& name : GeneratedFiles()) {
        SCOPED_TRACE(name);
        const Bytes fresh = ReadBytes((folder / name).string());
        const Bytes committed = ReadBytes(Resource(name));
        ASSERT_FALSE(fresh.empty());
        // A mismatch means the committed file no longer equals what the current code renders.
        EXPECT_TRUE(fresh == committed)
            << "resources/" << name << " is stale: rebuild the target regenerate-pictures";
    }
    fs::remove_all(folder);
}

TEST(Imagegen, FailsWhenTheFolderCannotBeWritten) {
    // Opening a file under a folder that does not exist fails, so nothing is reported as written.
    EXPECT_TRUE(imagegen::WriteAllPictures("/nonexistent-folder/x").empty());
}

struct ABallCase {
    const char* file;
    ARgb centre, highlight, lowerRight;
};

// Names each parameter by its file in test output.
void PrintTo(const ABallCase& c, std::ostream* os) {
    *os << c.file;
}

class CommittedBallPicture : public ::testing::TestWithParam<ABallCase> {};

void ExpectNear(ARgb got, ARgb want, const char* where) {
    constexpr int TOLERANCE = 3;
    EXPECT_NEAR(got.r, want.r, TOLERANCE) << where;
    EXPECT_NEAR(got.g, want.g, TOLERANCE) << where;
    EXPECT_NEAR(got.b, want.b, TOLERANCE) << where;
}

TEST_P(CommittedBallPicture, ShowsTheReferenceColours) {
    const ABallCase& c = GetParam();
    const ABmp bmp(ReadBytes(Resource(c.file)));
    ASSERT_TRUE(bmp.Valid());
    ASSERT_EQ(bmp.Width(), 342);
    ASSERT_EQ(bmp.Height(), 342);
    ASSERT_EQ(bmp.Bits(), 24);
    // These coordinates are the same pixels the weights are fitted at.
    ExpectNear(bmp.At(171, 171), c.centre, "centre (171, 171)");
    ExpectNear(bmp.At(120, 126), c.highlight, "highlight (120, 126)");
    ExpectNear(bmp.At(280, 280), c.lowerRight, "lower right (280, 280)");
}

TEST_P(CommittedBallPicture, IsPureBlackOutsideTheDiscThatSpansPixelsZeroTo340) {
    const ABmp bmp(ReadBytes(Resource(GetParam().file)));
    ASSERT_TRUE(bmp.Valid());
    int brightest = -1, bx = 0, by = 0;
    for (int y = 0; y < 342; ++y) {
        for (int x = 0; x < 342; ++x) {
            const ARgb p = bmp.At(x, y);
            // The pixel's nearest point to the disc centre (170.5, 170.5).
            const double nx = std::max(double(x), std::min(x + 1.0, 170.5)) - 170.5;
            const double ny = std::max(double(y), std::min(y + 1.0, 170.5)) - 170.5;
            if (std::sqrt(nx * nx + ny * ny) >= 170.5) {
                ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << "pixel " << x << ", " << y;
            }
            // Strict > keeps the first brightest pixel in row order when there are ties.
            if (p.r + p.g + p.b > brightest) {
                brightest = p.r + p.g + p.b;
                bx = x;
                by = y;
            }
        }
    }
    // The disc reaches the picture's edges at 0 and 340 on both axes.
    for (ARgb edge : {bmp.At(0, 170), bmp.At(170, 0), bmp.At(340, 170), bmp.At(170, 340)}) {
        // Pixel 0's first sub-sample column lies at 0.125, where u ≈ −0.9993, inside the disc, so
        // these edge pixels are not black.
        EXPECT_GT(edge.r + edge.g + edge.b, 0);
    }
    // The highlight is the brightest spot, toward the upper left.
    EXPECT_NEAR(bx, 120, 4);
    EXPECT_NEAR(by, 126, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, CommittedBallPicture,
    ::testing::Values(ABallCase{"BallOrange.bmp", {205, 116, 29}, {255, 255, 148}, {34, 19, 5}},
                      ABallCase{"BallBlue.bmp", {22, 108, 205}, {141, 250, 255}, {3, 18, 34}},
                      ABallCase{"BallGreen.bmp", {87, 149, 69}, {223, 255, 199}, {14, 25, 11}},
                      ABallCase{"BallRed.bmp", {206, 42, 29}, {255, 210, 148}, {35, 8, 5}}),
    [](const ::testing::TestParamInfo<ABallCase>& info) {
        std::string n = info.param.file;
        // Drops the extension: "BallOrange.bmp" becomes "BallOrange".
        return n.substr(0, n.find('.'));
    });

// One 32-bit image of an ICO file, top row first, as red, green, blue, alpha.
struct AIcoImage {
    int side = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[(y * side + x) * 4]; }
};

std::vector<AIcoImage> ReadIco(const Bytes& b) {
    std::vector<AIcoImage> images;
    // Rejects input shorter than the header, or whose reserved and type fields are not 0 and 1.
    if (b.size() < 6 || Le16(b, 0) != 0 || Le16(b, 2) != 1) {
        return images;
    }
    for (unsigned i = 0; i < Le16(b, 4); ++i) {
        const size_t entry = 6 + 16 * i;
        AIcoImage img;
        // A width byte of 0 stands for 256; the width is used as the side, so each image is taken
        // as square.
        img.side = b[entry] == 0 ? 256 : b[entry];
        const size_t data = Le32(b, entry + 12);
        if (Le16(b, entry + 6) != 32 ||
            Le32(b, data + 8) != static_cast<std::uint32_t>(2 * img.side)) {
            return {};
        }
        for (int y = 0; y < img.side; ++y) {
            // Colour rows follow the 40-byte header, bottom-up, side · 4 bytes each with no
            // padding; the AND mask after them is not read.
            const size_t row = data + 40 + static_cast<size_t>(img.side - 1 - y) * img.side * 4;
            for (int x = 0; x < img.side; ++x) {
                const std::uint8_t* p = &b[row + x * 4];
                // Stored as blue, green, red, alpha; reordered here to red, green, blue, alpha.
                img.rgba.insert(img.rgba.end(), {p[2], p[1], p[0], p[3]});
            }
        }
        images.push_back(img);
    }
    return images;
}

TEST(CommittedIcons, MainIconIsThreeBallsOnWhiteWith32PixelsFirst) {
    const auto images = ReadIco(ReadBytes(Resource(imagegen::MAIN_ICON_FILE)));
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().side, 32);
    const AIcoImage& icon = images.front();
    // The corners and the top middle must show the opaque white background.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{16, 0}}) {
        const std::uint8_t* p = icon.At(x, y);
        EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) << x << ", " << y;
    }
    // A large red ball lower left, a blue one upper right, a small orange one lower right.
    const std::uint8_t* red = icon.At(13, 21);
    const std::uint8_t* blue = icon.At(25, 8);
    const std::uint8_t* orange = icon.At(27, 25);
    // At the three ball pixels: red more than twice green, blue more than twice red, and orange
    // ordered red > green > blue.
    EXPECT_GT(red[0], 2 * red[1]);
    EXPECT_GT(blue[2], 2 * blue[0]);
    EXPECT_GT(orange[0], orange[1]);
    EXPECT_GT(orange[1], orange[2]);
}

TEST(CommittedIcons, RedBallIconIsARedDiscOnTransparency) {
    const auto images = ReadIco(ReadBytes(Resource(imagegen::RED_BALL_ICON_FILE)));
    ASSERT_FALSE(images.empty());
    for (const AIcoImage& icon : images) {
        SCOPED_TRACE(icon.side);
        // Opposite corners lie outside the disc and must be fully transparent, while the centre is
        // fully opaque.
        EXPECT_EQ(icon.At(0, 0)[3], 0);
        EXPECT_EQ(icon.At(icon.side - 1, icon.side - 1)[3], 0);
        const std::uint8_t* mid = icon.At(icon.side / 2, icon.side / 2);
        EXPECT_EQ(mid[3], 255);
        EXPECT_GT(mid[0], 2 * mid[1]);
    }
}

} // namespace
