/*
 * Decodes 24-bit uncompressed BMP bytes into a top-down picture of 0xRRGGBB words and keeps one
 * picture per embedded resource number. DecodeBmp24 checks the headers and that every row lies
 * within the bytes before copying. BallPicture decodes the whole embedded table on its first call
 * and afterwards only looks numbers up; files that fail to decode are left out, so their numbers
 * find nothing.
 */
#include "linux/BallPictures.h"

#include <cstdint>
#include <map>

#include "linux/EmbeddedPictures.h"

namespace {

// Little-endian fields of the file and information headers.
std::uint32_t U32(const unsigned char* p) {
    // The top byte is cast before shifting, so a byte of 128 or more doesn't shift into the sign
    // of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t INFO_HEADER_SIZE = 40; // BITMAPINFOHEADER; later versions extend it
constexpr std::uint32_t BI_RGB = 0;

} // namespace

std::optional<APixelPicture> DecodeBmp24(const unsigned char* bytes, std::size_t size) {
    // Short input is refused before any header field is read, so every fixed offset below stays
    // within the bytes.
    if (size < FILE_HEADER_SIZE + INFO_HEADER_SIZE || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const unsigned char* info = bytes + FILE_HEADER_SIZE;
    const std::uint32_t dataOffset = U32(bytes + 10);
    const std::int32_t width = static_cast<std::int32_t>(U32(info + 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(U32(info + 8));
    if (U32(info) < INFO_HEADER_SIZE || U16(info + 12) != 1 || U16(info + 14) != 24 ||
        U32(info + 16) != BI_RGB || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        return std::nullopt;
    }
    const bool bottomUp = rawHeight > 0;
    const std::int64_t height = bottomUp ? rawHeight : -static_cast<std::int64_t>(rawHeight);
    // Rows are padded to four bytes: width 5 gives 15 bytes, padded to 16.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    // Dividing the room left by the stride, rather than multiplying, keeps the check free of
    // overflow.
    if (dataOffset > size || (size - dataOffset) / stride < static_cast<std::uint64_t>(height)) {
        return std::nullopt;
    }
    APixelPicture picture;
    picture.width = width;
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        // A bottom-up file stores the last screen row first, so picture row 0 reads file row
        // height - 1.
        const int fileRow = bottomUp ? picture.height - 1 - y : y;
        const unsigned char* from = bytes + dataOffset + fileRow * stride;
        std::uint32_t* to = &picture.pixels[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x, from += 3) {
            // The file stores blue, green, red in that order.
            to[x] = static_cast<std::uint32_t>(from[2]) << 16 | from[1] << 8 | from[0];
        }
    }
    return picture;
}

const APixelPicture* BallPicture(int resourceId) {
    // Decoded on first use; every scene of the run shares them.
    static const std::map<int, APixelPicture> pictures = [] {
        std::map<int, APixelPicture> decoded;
        for (std::size_t i = 0; i < EMBEDDED_PICTURE_COUNT; ++i) {
            const AEmbeddedFile& file = EMBEDDED_PICTURES[i];
            if (std::optional<APixelPicture> picture = DecodeBmp24(file.bytes, file.size)) {
                decoded.emplace(file.resourceId, std::move(*picture));
            }
        }
        return decoded;
    }();
    const auto found = pictures.find(resourceId);
    return found == pictures.end() ? nullptr : &found->second;
}
