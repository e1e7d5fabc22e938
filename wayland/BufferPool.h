// The bookkeeping of the buffers a surface takes turns with. The compositor reads a buffer it was
// sent until it releases it, so each frame goes into a buffer it does not hold. That buffer lacks
// the areas that the frames sent meanwhile changed: they are drawn again along with the areas
// that the new frame changes, in one pass (mostly the same pixels: a ball's square of the frame
// before overlaps its square now; cheaper than copying them from the buffer sent last and then
// drawing over most of them), and only the new frame's areas are damaged. A new buffer takes the
// whole frame, and the compositor is told so. Portable: buffers are indexes; the front end makes
// them and does the pixel work.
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

class ABufferPool {
public:
    // Forgets every buffer (they are dropped) and takes buffers of width x height from now on.
    void Reset(int width, int height);

    // The buffer the compositor does not hold that lacks the fewest pixels; empty when none is
    // free (then Add one while CanAdd).
    std::optional<std::size_t> Free() const;
    bool CanAdd() const { return buffers.size() < MAX_BUFFERS; }
    // A new buffer, free, whose pixels are unknown.
    std::size_t Add();

    // What `buffer` lacks of the frame before: all of it when the buffer is new.
    std::vector<AScreenRect> Missing(std::size_t buffer) const;

    // The frame whose changed areas are `changed` was drawn into `buffer` with what it was
    // missing, and the compositor holds it from now on. Gives the areas to damage: the changed
    // ones, or all of it when the buffer is new. The other buffers note the changed areas as
    // missed.
    std::vector<AScreenRect> Send(std::size_t buffer, const std::vector<AScreenRect>& changed);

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
