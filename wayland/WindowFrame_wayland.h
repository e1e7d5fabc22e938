// The xdg-shell toplevel of a surface, with its decorations: the compositor's title bar and close
// button where it offers them (xdg-decoration: KDE, sway, Hyprland, niri), libdecor's drawn by the
// program where it does not (GNOME), none for the saver's full-screen stand-in windows. The
// surface it frames draws the contents; the frame tells it the size the compositor chose, when
// the user closed the window, and when libdecor needs the surface committed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wayland-client.h>

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;

// The globals a frame is made with.
struct AFrameShell {
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr; // null where the compositor draws none
    // Made on first use where the compositor draws no decorations; null when it cannot be.
    std::function<libdecor*()> clientDecorations;
};

struct AFrameEvents {
    // The compositor chose this size of the contents (0 x 0: the program's own choice); the
    // surface must commit a buffer of it.
    std::function<void(int width, int height)> configured;
    std::function<void()> closed;
    // Client-side decorations changed: the surface must commit.
    std::function<void()> commitAsked;
};

enum ADecoration {
    dcNone,   // a bare toplevel
    dcServer, // the compositor draws them
    dcClient, // libdecor draws them
};

class AWindowFrame {
public:
    // `decorated` asks for a title bar and a close button; `fullscreenOn` with `fullscreen` asks
    // for the whole of that output (null: the compositor's choice).
    AWindowFrame(const AFrameShell& shell, wl_surface* surface, const std::string& title,
                 bool decorated, bool fullscreen, wl_output* fullscreenOn, AFrameEvents events);
    ~AWindowFrame();
    AWindowFrame(const AWindowFrame&) = delete;
    AWindowFrame& operator=(const AWindowFrame&) = delete;

    // Who draws the decorations: asked for, and then as the compositor answered.
    ADecoration Decoration() const { return decoration; }
    static const char* DecorationName(ADecoration decoration);

private:
    static void XdgConfigured(void* data, xdg_surface*, std::uint32_t serial);
    static void ToplevelConfigured(void* data, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states);
    static void ToplevelClosed(void* data, xdg_toplevel*);
    static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
    static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
    static void DecorationConfigured(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode);
    static void LibdecorConfigured(libdecor_frame* frame, libdecor_configuration* configuration,
                                   void* data);
    static void LibdecorClosed(libdecor_frame*, void* data);
    static void LibdecorCommit(libdecor_frame*, void* data);
    static void LibdecorDismissPopup(libdecor_frame*, const char*, void*) {}

    AFrameEvents events;
    ADecoration decoration = dcNone;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* serverDecoration = nullptr;
    libdecor_frame* clientFrame = nullptr;
    int width = 0; // the size the toplevel's last configure asked for
    int height = 0;
    int contentWidth = 0; // the contents' size last committed through libdecor
    int contentHeight = 0;
};
