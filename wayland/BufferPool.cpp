#include "wayland/BufferPool.h"

#include <algorithm>

void ABufferPool::Reset(int width, int height) {
    buffers.clear();
    whole = AScreenRect{0, 0, width, height};
}

std::optional<std::size_t> ABufferPool::Free() const {
    // Of the free ones, the buffer that lacks the fewest pixels: where the compositor releases a
    // buffer soon after it is sent (one that copies it into a texture of its own), that is the
    // one sent last, which lacks nothing.
    std::optional<std::size_t> best;
    long long bestLacking = 0;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const ABuffer& buffer = buffers[i];
        if (buffer.busy) {
            continue;
        }
        const long long lacking = buffer.fresh ? Area(whole) : TotalArea(buffer.missed);
        if (!best || lacking < bestLacking) {
            best = i;
            bestLacking = lacking;
        }
    }
    return best;
}

std::size_t ABufferPool::Add() {
    buffers.emplace_back();
    return buffers.size() - 1;
}

std::vector<AScreenRect> ABufferPool::Missing(std::size_t index) const {
    const ABuffer& buffer = buffers[index];
    return buffer.fresh ? std::vector<AScreenRect>{whole} : buffer.missed;
}

void ABufferPool::AddMissed(ABuffer& buffer, const std::vector<AScreenRect>& areas) const {
    if (buffer.fresh) {
        return; // takes the whole frame anyway
    }
    buffer.missed.insert(buffer.missed.end(), areas.begin(), areas.end());
    if (buffer.missed.size() > MAX_MISSED_AREAS) {
        AScreenRect box = buffer.missed.front();
        for (const AScreenRect& area : buffer.missed) {
            box = AScreenRect{std::min(box.left, area.left), std::min(box.top, area.top),
                              std::max(box.right, area.right), std::max(box.bottom, area.bottom)};
        }
        buffer.missed.assign(1, box);
    }
}

std::vector<AScreenRect> ABufferPool::Send(std::size_t index,
                                           const std::vector<AScreenRect>& changed) {
    ABuffer& buffer = buffers[index];
    std::vector<AScreenRect> damage = buffer.fresh ? std::vector<AScreenRect>{whole} : changed;
    buffer.missed.clear();
    buffer.fresh = false;
    buffer.busy = true;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (i != index) {
            AddMissed(buffers[i], changed);
        }
    }
    return damage;
}

void ABufferPool::Release(std::size_t index) {
    if (index < buffers.size()) {
        buffers[index].busy = false;
    }
}
