/*
 * Writes frame pixels, red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, into an image's
 * bytes for a 16-, 24- or 32-bit layout given by masks. CanTransfer decides whether a format can
 * be written at all. HoldsFramePixels decides whether rows can be copied as they are. TransferArea
 * clips the area to the frame, then either copies each row or converts each pixel through
 * APixelConversion and writes its bytes in the image's byte order.
 */
#include "x11/ImageTransfer.h"

#include <cstring>

namespace {

struct AChannel {
    int shift = 0; // the mask's lowest bit
    int bits = 0;  // the mask's width
};

// A zero mask yields a shift and width of 0. For example, 0xF800 gives shift 11 and bits 5.
AChannel ChannelOf(std::uint32_t mask) {
    AChannel channel;
    if (mask == 0) {
        return channel;
    }
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++channel.shift;
    }
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

bool OneRun(std::uint32_t mask) {
    const AChannel channel = ChannelOf(mask);
    // Only the first run of ones is measured, so a split mask fails the last test. For 0x00FF00FF
    // the run is 8 bits at shift 0, and 0xFF00FF is not 0xFF.
    return channel.bits > 0 && channel.bits <= 16 && channel.shift + channel.bits <= 32 &&
           (mask >> channel.shift) == (std::uint32_t{1} << channel.bits) - 1;
}

// An 8-bit value in `bits` bits: the high bits when fewer, the bits repeated when more (so that
// 255 stays full-scale in a 10-bit channel).
std::uint32_t Scale(std::uint32_t value, int bits) {
    // With 5 bits, 0xFF >> 3 gives 31. With 10 bits, 0xFF becomes 0xFFFF, and >> 6 gives 0x3FF;
    // 0x80 becomes 0x8080 >> 6, which is 0x202.
    if (bits <= 8) {
        return value >> (8 - bits);
    }
    std::uint32_t wide = 0;
    for (int filled = 0; filled < bits; filled += 8) {
        wide = (wide << 8) | value;
    }
    return wide >> (((bits + 7) / 8) * 8 - bits);
}

// The three channels of a format, worked out once for a whole area.
struct APixelConversion {
    AChannel channels[3]; // red, green, blue
    std::uint32_t opaque;

    explicit APixelConversion(const AImageFormat& format)
        : channels{ChannelOf(format.redMask), ChannelOf(format.greenMask),
                   ChannelOf(format.blueMask)},
          opaque(format.opaqueMask) {}

    std::uint32_t Convert(std::uint32_t framePixel) const {
        // The opaque bits are set first, and bits 24 to 31 of the frame pixel are ignored.
        std::uint32_t pixel = opaque;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t value = (framePixel >> (16 - 8 * c)) & 0xFFu;
            pixel |= Scale(value, channels[c].bits) << channels[c].shift;
        }
        return pixel;
    }
};

bool HostIsLittleEndian() {
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

bool HoldsFramePixels(const AImageFormat& format) {
    // Requires the image to match the frame's word exactly, in the host's byte order and with no
    // opaque bits to add, so that a plain memcpy of a row is correct.
    return format.bitsPerPixel == 32 && format.redMask == 0xFF0000 &&
           format.greenMask == 0x00FF00 && format.blueMask == 0x0000FF && format.opaqueMask == 0 &&
           format.mostSignificantFirst != HostIsLittleEndian();
}

bool CanTransfer(const AImageFormat& format) {
    if (format.bitsPerPixel != 16 && format.bitsPerPixel != 24 && format.bitsPerPixel != 32) {
        return false;
    }
    // The range is 64-bit so that 1 << 32 does not overflow. For example, a 16-bit format with red
    // at 0xFF0000 is refused.
    const std::uint64_t pixelRange = std::uint64_t{1} << format.bitsPerPixel;
    for (std::uint32_t mask : {format.redMask, format.greenMask, format.blueMask}) {
        if (!OneRun(mask) || mask >= pixelRange) {
            return false;
        }
    }
    const std::uint32_t colours = format.redMask | format.greenMask | format.blueMask;
    // The colour masks must be disjoint, and the opaque bits must lie outside them and within the
    // pixel.
    return (format.redMask & format.greenMask) == 0 && (format.redMask & format.blueMask) == 0 &&
           (format.greenMask & format.blueMask) == 0 && (format.opaqueMask & colours) == 0 &&
           format.opaqueMask < pixelRange;
}

std::uint32_t ImagePixel(const AImageFormat& format, std::uint32_t framePixel) {
    return APixelConversion(format).Convert(framePixel);
}

void TransferArea(const APixelFrame& frame, const AScreenRect& wanted, const AImageFormat& format,
                  unsigned char* image) {
    // Parts of the wanted area outside the frame are dropped; an area with nothing left writes
    // nothing.
    const AScreenRect area = Intersection(wanted, AScreenRect{0, 0, frame.Width(), frame.Height()});
    if (area.IsEmpty()) {
        return;
    }
    const int bytesPerPixel = format.bitsPerPixel / 8;
    const APixelConversion conversion(format);
    const bool sameLayout = HoldsFramePixels(format);
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from = frame.Row(y) + area.left;
        // size_t keeps the offset of a late row in a large image from overflowing int.
        unsigned char* to = image + static_cast<std::size_t>(y) * format.bytesPerLine +
                            static_cast<std::size_t>(area.left) * bytesPerPixel;
        if (sameLayout) {
            std::memcpy(to, from, static_cast<std::size_t>(area.Width()) * 4);
            continue;
        }
        for (int x = 0; x < area.Width(); ++x, to += bytesPerPixel) {
            const std::uint32_t pixel = conversion.Convert(from[x]);
            for (int b = 0; b < bytesPerPixel; ++b) {
                // For a 16-bit pixel 0xF800, most significant first writes F8 then 00; otherwise
                // it writes 00 then F8.
                const int shift = format.mostSignificantFirst ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
                to[b] = static_cast<unsigned char>(pixel >> shift);
            }
        }
    }
}
