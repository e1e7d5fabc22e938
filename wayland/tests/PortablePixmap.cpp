/*
 * Reads and writes binary P6 pixmaps of one byte a sample, with each pixel packed into one
 * 0xRRGGBB word of a census, and keeps a census as a PNG for a person to look at. KeepPicture
 * writes a temporary .ppm with WritePortablePixmap, has ImageMagick's convert make the PNG from
 * it, and then removes the .ppm.
 */
#include "wayland/tests/PortablePixmap.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "linux/tests/ChildProcess.h"

namespace {

// The next number of the header, past white space and comments; -1 when there is none.
int HeaderNumber(const std::vector<unsigned char>& bytes, size_t& at) {
    // A comment runs to the end of its line, and the loop goes round again because more white
    // space or another comment may follow it.
    for (;;) {
        while (at < bytes.size() && std::isspace(bytes[at])) {
            ++at;
        }
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
            continue;
        }
        break;
    }
    if (at >= bytes.size() || !std::isdigit(bytes[at])) {
        return -1;
    }
    int value = 0;
    // Digits stop being taken once the value reaches a million, so an over-long number cannot
    // overflow the int.
    while (at < bytes.size() && std::isdigit(bytes[at]) && value < 1000000) {
        value = value * 10 + (bytes[at++] - '0');
    }
    return value;
}

} // namespace

std::optional<ACensus> ReadPortablePixmap(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        return std::nullopt;
    }
    size_t at = 2;
    const int width = HeaderNumber(bytes, at);
    const int height = HeaderNumber(bytes, at);
    const int maximum = HeaderNumber(bytes, at);
    // Only a maximum of 255 is accepted, one byte a sample, and the reading position must still
    // lie inside the file.
    if (width <= 0 || height <= 0 || maximum != 255 || at >= bytes.size()) {
        return std::nullopt;
    }
    ++at; // the one white space before the pixels
    // For 640 × 480 this is 307200 pixels, so at least 921600 bytes must follow the header; any
    // bytes beyond those are ignored.
    const size_t count = static_cast<size_t>(width) * height;
    if (bytes.size() - at < count * 3) {
        return std::nullopt;
    }
    ACensus census;
    census.width = width;
    census.height = height;
    census.rgb.reserve(count);
    for (size_t i = 0; i < count; ++i, at += 3) {
        // Packs R, G and B from high to low: the bytes 0x12 0x34 0x56 give 0x123456.
        census.rgb.push_back(std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 |
                             bytes[at + 2]);
    }
    census.raw = census.rgb;
    return census;
}

bool WritePortablePixmap(const ACensus& census, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << census.width << ' ' << census.height << "\n255\n";
    for (std::uint32_t p : census.rgb) {
        // Takes bits 16–23, 8–15 and 0–7 of each word and drops any bits above 23; rgb must hold
        // width × height words for the file to read back.
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        file.write(rgb, 3);
    }
    // The stream's state covers both the open and every write before it.
    return static_cast<bool>(file);
}

std::string KeepPicture(const ACensus& census, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = ZEPHIROL_WAYLAND_PICTURES;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path pixmap = folder / (name + ".ppm");
    const fs::path png = folder / (name + ".png");
    // convert runs only when the .ppm was written, and only a zero result from RunToEnd counts as
    // success.
    const bool written = WritePortablePixmap(census, pixmap) &&
                         RunToEnd({"/usr/bin/convert", pixmap.string(), png.string()}) == 0;
    // The .ppm is removed whether or not the PNG came out; a failed folder creation shows up as a
    // failed write.
    fs::remove(pixmap, ignored);
    return written ? png.string() : "";
}
