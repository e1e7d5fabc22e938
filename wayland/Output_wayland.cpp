/*
 * Tracks one bound wl_output and, when asked, its xdg-output, gathering position, current mode,
 * scale, transform and name from their events, and calls `described_` whenever Ready() holds after
 * an event that closes a description. wl_output's `done` sets `described`. The xdg position and
 * size become `xdgPlaced` either at xdg-output's own `done` (below version 3) or at wl_output's
 * `done` (version 3 on), and a late xdg name re-checks readiness too. LogicalRect prefers the xdg
 * rectangle and otherwise derives one from wl_output's geometry. Destruction drops the surface
 * before the proxies it relied on.
 */
#include "wayland/Output_wayland.h"

#include "wayland/OutputSurface_wayland.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// The bound version is the lesser of this and what the registry offers, so nothing newer than
// version 4 is ever used.
constexpr std::uint32_t OUTPUT_VERSION = 4; // the output's name
// xdg-output's version from which wl_output's `done` closes its descriptions.
constexpr std::uint32_t XDG_DONE_DEPRECATED_VERSION = 3;

} // namespace

const wl_output_listener AWaylandOutput::LISTENER = {Geometry, Mode,  Done,
                                                     Scaled,   Named, Description};

// `named` starts true when the bound version sends wl_output's name event, so AskName then asks
// for nothing; the placeholder uses the registry's global number, e.g. global 42 gives
// "output-42".
AWaylandOutput::AWaylandOutput(wl_registry* registry, std::uint32_t name_, std::uint32_t offered,
                               std::function<void(AWaylandOutput&)> described)
    : globalName(name_), version(offered < OUTPUT_VERSION ? offered : OUTPUT_VERSION),
      output(static_cast<wl_output*>(
          wl_registry_bind(registry, name_, &wl_output_interface, version))),
      described_(std::move(described)), name("output-" + std::to_string(name_)),
      named(version >= WL_OUTPUT_NAME_SINCE_VERSION) {
    // The object itself is the listener's data, which Of casts back to once it has checked the
    // listener.
    wl_output_add_listener(output, &LISTENER, this);
}

AWaylandOutput::~AWaylandOutput() {
    // The surface goes first, while the output proxy it was placed on still exists.
    surface.reset();
    if (xdgOutput != nullptr) {
        zxdg_output_v1_destroy(xdgOutput);
    }
    // From the version with the release request the compositor is told to free its side too; below
    // it only the client proxy is destroyed.
    if (version >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
    } else {
        wl_output_destroy(output);
    }
}

AWaylandOutput* AWaylandOutput::Of(wl_output* output) {
    // A library in the process (libdecor) binds outputs of its own, and the compositor names
    // those too when a surface enters an output: only the program's own carry its listener.
    if (output == nullptr || wl_proxy_get_listener(reinterpret_cast<wl_proxy*>(output)) !=
                                 reinterpret_cast<const void*>(&LISTENER)) {
        return nullptr;
    }
    // The listener check above is what makes this cast sound: only the constructor installs
    // LISTENER, with `this` as data.
    return static_cast<AWaylandOutput*>(wl_output_get_user_data(output));
}

int AWaylandOutput::ScaleOf(wl_output* output) {
    const AWaylandOutput* known = Of(output);
    return known != nullptr ? known->scale : 1;
}

void AWaylandOutput::AskName(zxdg_output_manager_v1* names) {
    if (named) {
        return;
    }
    // A manager too old to send names cannot name it either, so the output counts as named and
    // keeps "output-N"; if `done` already came, readiness is checked here because no later event
    // would do it.
    if (names == nullptr ||
        zxdg_output_manager_v1_get_version(names) < ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        named = true; // nothing can tell it
        if (described && Ready()) {
            described_(*this);
        }
        return;
    }
    BindXdg(names); // its name comes with its first description
}

void AWaylandOutput::AskPlace(zxdg_output_manager_v1* places) {
    // Set even with no manager: Ready waits for xdgPlaced only while an xdg-output is bound, so
    // with none it does not wait.
    placeAsked = true;
    if (places != nullptr) {
        BindXdg(places);
    }
}

void AWaylandOutput::BindXdg(zxdg_output_manager_v1* manager) {
    // AskName and AskPlace may both get here; one xdg-output serves both the name and the place.
    if (xdgOutput != nullptr) {
        return;
    }
    xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, output);
    static const zxdg_output_v1_listener listener = {XdgPosition, XdgSize, XdgDone, XdgNamed,
                                                     XdgDescription};
    zxdg_output_v1_add_listener(xdgOutput, &listener, this);
}

AScreenRect AWaylandOutput::LogicalRect() const {
    if (xdgPlaced) {
        return xdgRect;
    }
    // E.g. mode 2560x1440 at scale 2 gives 1280x720, or 720x1280 when turned; adding scale / 2
    // rounds to nearest, so an odd 1367 at scale 2 gives 684.
    const int width = turned ? modeHeight : modeWidth;
    const int height = turned ? modeWidth : modeHeight;
    return {x, y, x + (width + scale / 2) / scale, y + (height + scale / 2) / scale};
}

void AWaylandOutput::Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                              std::int32_t, std::int32_t, const char*, const char*,
                              std::int32_t transform) {
    auto* self = static_cast<AWaylandOutput*>(data);
    self->x = x;
    self->y = y;
    self->turned = (transform & 1) != 0; // 90 and 270 degrees, flipped or not
}

void AWaylandOutput::Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                          std::int32_t height, std::int32_t) {
    auto* self = static_cast<AWaylandOutput*>(data);
    // Only the mode in use counts; the other modes the output lists are ignored.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        self->modeWidth = width;
        self->modeHeight = height;
    }
}

void AWaylandOutput::XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* self = static_cast<AWaylandOutput*>(data);
    self->xdgPositionTold = true;
    // The size already told is kept, so position and size may arrive in either order.
    self->xdgRect = {x, y, x + self->xdgRect.Width(), y + self->xdgRect.Height()};
}

void AWaylandOutput::XdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* self = static_cast<AWaylandOutput*>(data);
    self->xdgSizeTold = true;
    self->xdgRect.right = self->xdgRect.left + width;
    self->xdgRect.bottom = self->xdgRect.top + height;
}

void AWaylandOutput::XdgDone(void* data, zxdg_output_v1* xdgOutput) {
    // From version 3 on, wl_output's `done` closes xdg-output's changes too (Done).
    auto* self = static_cast<AWaylandOutput*>(data);
    // From version 3 on, the rectangle is settled in Done instead, at wl_output's `done`.
    if (zxdg_output_v1_get_version(xdgOutput) >= XDG_DONE_DEPRECATED_VERSION) {
        return;
    }
    // Both are needed: with only one told, LogicalRect stays on wl_output's geometry.
    self->xdgPlaced = self->xdgPositionTold && self->xdgSizeTold;
    // Before wl_output's first `done` nothing is reported; Done does that once it comes.
    if (self->described && self->Ready()) {
        self->described_(*self);
    }
}

void AWaylandOutput::Done(void* data, wl_output*) {
    auto* self = static_cast<AWaylandOutput*>(data);
    self->described = true;
    if (self->xdgOutput != nullptr &&
        zxdg_output_v1_get_version(self->xdgOutput) >= XDG_DONE_DEPRECATED_VERSION) {
        self->xdgPlaced = self->xdgPositionTold && self->xdgSizeTold;
    }
    // Checked after every `done`, so `described_` runs again for later changes of scale, mode or
    // place.
    if (self->Ready()) {
        self->described_(*self);
    }
}

void AWaylandOutput::Scaled(void* data, wl_output*, std::int32_t factor) {
    // A non-positive factor becomes 1, which keeps the division in LogicalRect valid.
    static_cast<AWaylandOutput*>(data)->scale = factor > 0 ? factor : 1;
}

void AWaylandOutput::Named(void* data, wl_output*, const char* name) {
    static_cast<AWaylandOutput*>(data)->name = name;
}

void AWaylandOutput::XdgNamed(void* data, zxdg_output_v1*, const char* name) {
    auto* self = static_cast<AWaylandOutput*>(data);
    // The first name told wins, whether it came from wl_output or from xdg-output; later xdg names
    // are ignored.
    if (self->named) {
        return;
    }
    self->name = name;
    self->named = true;
    if (self->described && self->Ready()) {
        self->described_(*self);
    }
}
