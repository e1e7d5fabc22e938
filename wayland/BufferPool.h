// The bookkeeping of the buffers a surface takes turns with. The compositor reads a buffer it was
// sent until it releases it, so each frame goes into a buffer it does not hold, and only the areas
// that changed are drawn there; a buffer that sat out some frames also gets the areas it missed
// meanwhile. A new buffer is drawn whole, and the compositor is told so. Portable: buffers are
// indexes; the front end makes them and does the pixel work.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "host/ScreenRect.h"

// At most this many buffers per surface: one on screen, one the compositor may still read, one to
// draw. A compositor that holds them all makes the surface wait for a release.
inline constexpr std::size_t MAX_BUFFERS = 3;
// A buffer's missed areas beyond this many are joined into their bounding box.
inline constexpr std::size_t MAX_MISSED_AREAS = 64;

// What to do with the buffer a frame goes into.
struct ABufferFrame {
    // The areas to redraw in it besides the changed ones (the frame's drawing does those): what
    // it missed, or all of it when it is new.
    std::vector<AScreenRect> redraw;
    // The areas to tell the compositor changed: the changed ones, or all of it when it is new.
    std::vector<AScreenRect> damage;
};

class ABufferPool {
public:
    // Forgets every buffer (they are dropped) and takes buffers of width x height from now on.
    void Reset(int width, int height);

    // A buffer the compositor does not hold; empty when none is (then Add one while CanAdd).
    std::optional<std::size_t> Free() const;
    bool CanAdd() const { return buffers.size() < MAX_BUFFERS; }
    // A new buffer, free, whose pixels are unknown.
    std::size_t Add();

    // The frame whose changed areas are `changed` goes into `buffer`, which the compositor holds
    // from now on. Gives what else to draw there and what to damage; the other buffers note the
    // changed areas as missed.
    ABufferFrame Send(std::size_t buffer, const std::vector<AScreenRect>& changed);

    // The compositor has released `buffer`.
    void Release(std::size_t buffer);

    std::size_t Count() const { return buffers.size(); }
    bool Busy(std::size_t buffer) const { return buffers[buffer].busy; }

private:
    struct ABuffer {
        bool busy = false;
        bool fresh = true; // never sent: its pixels are unknown
        std::vector<AScreenRect> missed;
    };
    void AddMissed(ABuffer& buffer, const std::vector<AScreenRect>& areas) const;

    std::vector<ABuffer> buffers;
    AScreenRect whole;
};
