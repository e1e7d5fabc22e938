// Writers for the two file formats the resource compiler takes: 24-bit BMP and ICO with 32-bit
// images. Written byte by byte in little-endian order, so the output is the same on every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

// A picture held top row first, pixels of red, green, blue and alpha bytes.
struct AImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width · height · 4 bytes

    AImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// The bytes of a 24-bit bottom-up BMP file of the image (alpha dropped).
std::vector<std::uint8_t> EncodeBmp24(const AImage& image);
// The bytes of an ICO file holding the images (each square, at most 255 pixels) as 32-bit
// BGRA entries with an AND mask that marks the fully transparent pixels.
std::vector<std::uint8_t> EncodeIco(const std::vector<AImage>& images);

// Writes the bytes to the file; false when that fails.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace imagegen
