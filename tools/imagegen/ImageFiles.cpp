/*
 * Serializes AImage pixels into BMP and ICO file bytes and writes them to disk. Put16 and Put32
 * emit little-endian fields, PutInfoHeader writes the 40-byte header both formats share, and
 * RowBytes gives the padded row length. Both encoders write rows bottom-up and reorder each pixel
 * to blue, green, red. EncodeIco builds each image's data first, so the directory can record every
 * size and offset before the data follows.
 */
#include "ImageFiles.h"

#include <cstdio>

namespace imagegen {

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    // Low byte first; bits above the lowest 16 are dropped.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// BITMAPINFOHEADER, 40 bytes, uncompressed.
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits,
                   std::uint32_t imageSize) {
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
}

// Rows of a bitmap are padded to whole 32-bit words.
std::uint32_t RowBytes(int width, int bits) {
    // Rounds the bit count up to whole 32-bit words: width 342 at 24 bits is 8208 bits, 257 words,
    // 1028 bytes, two of them padding; a 1-bit mask row of width 48 takes 8 bytes.
    return static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
}

std::vector<std::uint8_t> IcoImageData(const AImage& image) {
    // At 32 bits a row is exactly width · 4 bytes, so colour rows need no padding.
    const std::uint32_t colourBytes = RowBytes(image.width, 32) * image.height;
    const std::uint32_t maskRow = RowBytes(image.width, 1);
    std::vector<std::uint8_t> out;
    // An icon's header counts the colour and the mask image: twice the height.
    PutInfoHeader(out, image.width, image.height * 2, 32, colourBytes + maskRow * image.height);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRow, 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y)[3] == 0) {
                // A set bit marks a pixel with alpha 0, most significant bit first: x = 9 sets
                // 0x40 in byte 1.
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeBmp24(const AImage& image) {
    const std::uint32_t row = RowBytes(image.width, 24);
    const std::uint32_t pixelBytes = row * image.height;
    // A 14-byte file header followed by the 40-byte info header, so pixels start at byte 54.
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + pixelBytes);
    // Two reserved 16-bit fields, both zero.
    Put32(out, 0);
    Put32(out, offset);
    PutInfoHeader(out, image.width, image.height, 24, pixelBytes);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        // Pads from width · 3 up to the padded row length; for width 342 that adds two zero bytes.
        for (std::uint32_t pad = image.width * 3; pad < row; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::vector<std::uint8_t> EncodeIco(const std::vector<AImage>& images) {
    std::vector<std::vector<std::uint8_t>> data;
    for (const AImage& image : images) {
        data.push_back(IcoImageData(image));
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, static_cast<unsigned>(images.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per image: byte 54 for three
    // images.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].width));
        out.push_back(static_cast<std::uint8_t>(images[i].height));
        out.push_back(0); // no palette
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<std::uint32_t>(data[i].size()));
        Put32(out, offset);
        // Each image's data follows the previous one, in the same order as the entries.
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const auto& d : data) {
        out.insert(out.end(), d.begin(), d.end());
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and success needs both a full write and a clean close.
    return std::fclose(f) == 0 && ok;
}

} // namespace imagegen
