/*
 * Gives a wl_surface the role of a toplevel window and decides who draws its decorations. libdecor
 * draws them when they are asked for, the compositor offers no decoration manager and a libdecor
 * context can be made. Otherwise the frame builds a plain xdg_surface and xdg_toplevel, and asks
 * for server-side decorations when the manager exists. Static callbacks get the frame back from
 * their user data, which is `this`, so the frame must keep its address while it is registered.
 * They forward size, close and commit requests to the AFrameEvents handlers.
 */
#include "wayland/WindowFrame_wayland.h"

#include <libdecor.h>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr const char* APP_ID = "zephirol-wayland";
// The contents' size until the compositor chooses one.
constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;

} // namespace

AWindowFrame::AWindowFrame(const AFrameShell& shell, wl_surface* surface, const std::string& title,
                           bool decorated, bool fullscreen, wl_output* fullscreenOn,
                           AFrameEvents events_)
    : events(std::move(events_)) {
    libdecor* client = nullptr;
    // Checking clientDecorations first avoids calling an empty std::function, which would throw.
    // Because the call comes last, it is made only when libdecor is actually needed.
    if (decorated && shell.decorations == nullptr && shell.clientDecorations) {
        client = shell.clientDecorations();
    }
    if (client != nullptr) {
        // This is built once and shared by every frame, and libdecor keeps the pointer. Each
        // frame's own state reaches the callbacks through `this`.
        static libdecor_frame_interface frameInterface = [] {
            libdecor_frame_interface callbacks{};
            callbacks.configure = LibdecorConfigured;
            callbacks.close = LibdecorClosed;
            callbacks.commit = LibdecorCommit;
            callbacks.dismiss_popup = LibdecorDismissPopup;
            return callbacks;
        }();
        clientFrame = libdecor_decorate(client, surface, &frameInterface, this);
    }
    // If libdecor_decorate returns null, the code falls through to the bare xdg path. There
    // shell.decorations is null, so the decoration stays dcNone.
    if (clientFrame != nullptr) {
        decoration = dcClient;
        libdecor_frame_set_title(clientFrame, title.c_str());
        libdecor_frame_set_app_id(clientFrame, APP_ID);
        if (fullscreen) {
            libdecor_frame_set_fullscreen(clientFrame, fullscreenOn);
        }
        // libdecor makes its own xdg objects, so xdgSurface and toplevel stay null and the
        // destructor skips them.
        libdecor_frame_map(clientFrame);
        return;
    }
    xdgSurface = xdg_wm_base_get_xdg_surface(shell.wmBase, surface);
    static const xdg_surface_listener xdgListener = {XdgConfigured};
    xdg_surface_add_listener(xdgSurface, &xdgListener, this);
    toplevel = xdg_surface_get_toplevel(xdgSurface);
    static const xdg_toplevel_listener toplevelListener = {
        ToplevelConfigured, ToplevelClosed, ToplevelBounds, ToplevelCapabilities};
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, title.c_str());
    xdg_toplevel_set_app_id(toplevel, APP_ID);
    // The mode starts as dcServer as requested. DecorationConfigured then replaces it with the
    // compositor's answer.
    if (decorated && shell.decorations != nullptr) {
        serverDecoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(shell.decorations, toplevel);
        static const zxdg_toplevel_decoration_v1_listener decorationListener = {
            DecorationConfigured};
        zxdg_toplevel_decoration_v1_add_listener(serverDecoration, &decorationListener, this);
        zxdg_toplevel_decoration_v1_set_mode(serverDecoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        decoration = dcServer;
    }
    if (fullscreen) {
        xdg_toplevel_set_fullscreen(toplevel, fullscreenOn);
    }
    // Every listener is added before this commit, so the first configure it triggers cannot be
    // missed.
    wl_surface_commit(surface); // no buffer: the compositor answers with a configure
}

// Each role object is destroyed before the object it was made from: the decoration before the
// toplevel, and the toplevel before the xdg_surface.
AWindowFrame::~AWindowFrame() {
    if (clientFrame != nullptr) {
        libdecor_frame_unref(clientFrame);
    }
    if (serverDecoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(serverDecoration);
    }
    if (toplevel != nullptr) {
        xdg_toplevel_destroy(toplevel);
    }
    if (xdgSurface != nullptr) {
        xdg_surface_destroy(xdgSurface);
    }
}

// dcNone breaks to the shared return, so any value outside the enum also yields "none".
const char* AWindowFrame::DecorationName(ADecoration decoration) {
    switch (decoration) {
    case dcServer:
        return "server";
    case dcClient:
        return "client";
    case dcNone:
        break;
    }
    return "none";
}

// The toplevel's configure comes before this one, which closes the sequence. So width and height
// already hold its size, and the ack comes before reporting that size.
void AWindowFrame::XdgConfigured(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
    auto* self = static_cast<AWindowFrame*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    self->events.configured(self->width, self->height);
}

void AWindowFrame::ToplevelConfigured(void* data, xdg_toplevel*, std::int32_t width,
                                      std::int32_t height, wl_array*) {
    auto* self = static_cast<AWindowFrame*>(data);
    // Zero or a negative value means the compositor leaves the size to the client; both are stored
    // as 0.
    self->width = width > 0 ? width : 0;
    self->height = height > 0 ? height : 0;
}

void AWindowFrame::ToplevelClosed(void* data, xdg_toplevel*) {
    static_cast<AWindowFrame*>(data)->events.closed();
}

void AWindowFrame::DecorationConfigured(void* data, zxdg_toplevel_decoration_v1*,
                                        std::uint32_t mode) {
    // A compositor may insist that the window draws its own: it then has none.
    static_cast<AWindowFrame*>(data)->decoration =
        mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE ? dcServer : dcNone;
}

void AWindowFrame::LibdecorConfigured(libdecor_frame* frame, libdecor_configuration* configuration,
                                      void* data) {
    auto* self = static_cast<AWindowFrame*>(data);
    int width = 0;
    int height = 0;
    // The size falls back when there is none or it is not positive. Example: a first configure
    // with no size gives 640x480. After a resize to 800x600 is committed, a sizeless configure
    // keeps 800x600.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0) {
        width = self->contentWidth > 0 ? self->contentWidth : WINDOW_WIDTH;
        height = self->contentHeight > 0 ? self->contentHeight : WINDOW_HEIGHT;
    }
    self->contentWidth = width;
    self->contentHeight = height;
    libdecor_state* state = libdecor_state_new(width, height);
    // Committing with the configuration acknowledges it and applies the contents' size.
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    self->events.configured(width, height);
}

void AWindowFrame::LibdecorClosed(libdecor_frame*, void* data) {
    static_cast<AWindowFrame*>(data)->events.closed();
}

// libdecor asks for this after it redraws its decorations; they show only once the surface
// commits.
void AWindowFrame::LibdecorCommit(libdecor_frame*, void* data) {
    static_cast<AWindowFrame*>(data)->events.commitAsked();
}
