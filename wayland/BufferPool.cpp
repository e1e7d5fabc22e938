#include "wayland/BufferPool.h"

#include <algorithm>

void ABufferPool::Reset(int width, int height) {
    buffers.clear();
    whole = AScreenRect{0, 0, width, height};
}

std::optional<std::size_t> ABufferPool::Free() const {
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (!buffers[i].busy) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t ABufferPool::Add() {
    buffers.emplace_back();
    return buffers.size() - 1;
}

void ABufferPool::AddMissed(ABuffer& buffer, const std::vector<AScreenRect>& areas) const {
    if (buffer.fresh) {
        return; // drawn whole anyway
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

ABufferFrame ABufferPool::Send(std::size_t index, const std::vector<AScreenRect>& changed) {
    ABufferFrame frame;
    ABuffer& buffer = buffers[index];
    if (buffer.fresh) {
        frame.redraw.assign(1, whole);
        frame.damage.assign(1, whole);
    } else {
        frame.redraw = std::move(buffer.missed);
        frame.damage = changed;
    }
    buffer.missed.clear();
    buffer.fresh = false;
    buffer.busy = true;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (i != index) {
            AddMissed(buffers[i], changed);
        }
    }
    return frame;
}

void ABufferPool::Release(std::size_t index) {
    if (index < buffers.size()) {
        buffers[index].busy = false;
    }
}
