// One wl_output of the compositor, as the program knows it: its name (from wl_output version 4,
// else from xdg-output), its whole-number scale, where it lies in the compositor's layout when
// asked (xdg-output's logical position and size), and whether its first description is complete.
// It is the data of its own listeners, so an event finds its output without a search, and a
// surface that entered an output learns that output's scale from the proxy alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wayland-client.h>

#include "host/ScreenRect.h"

struct zxdg_output_manager_v1;
struct zxdg_output_v1;
class AOutputSurface;

class AWaylandOutput {
public:
    // Binds the global `name` (offered at `version`); `described` is called each time the output's
    // description is complete and its name known: after its first and every later `done`.
    AWaylandOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                   std::function<void(AWaylandOutput&)> described);
    // Drops its surface, then releases the output.
    ~AWaylandOutput();
    AWaylandOutput(const AWaylandOutput&) = delete;
    AWaylandOutput& operator=(const AWaylandOutput&) = delete;

    // The output of one of the program's wl_output proxies; null for a proxy of another's (a
    // library's in the same process).
    static AWaylandOutput* Of(wl_output* output);
    // The scale of an output the program bound; 1 for none or another's.
    static int ScaleOf(wl_output* output);

    std::uint32_t GlobalName() const { return globalName; }
    wl_output* Proxy() const { return output; }
    // Its name: "output-N" until it tells one.
    const std::string& Name() const { return name; }
    int Scale() const { return scale; }
    // Whether the output is fully described: its first `done` came, its name is known (or can
    // never be), and where it lies when that was asked and xdg-output tells it.
    bool Ready() const { return described && named && (!placeAsked || !xdgOutput || xdgPlaced); }

    // Asks xdg-output for the name where wl_output tells none (older than version 4); with no
    // manager (null), the output goes by "output-N".
    void AskName(zxdg_output_manager_v1* names);
    // Asks xdg-output where the output lies in the compositor's layout, whatever wl_output's
    // version; with no manager (null) its geometry and mode tell it instead. Again once a
    // manager came.
    void AskPlace(zxdg_output_manager_v1* places);
    // Where the output lies in the compositor's layout, in logical pixels: xdg-output's logical
    // position and size, else wl_output's position with its mode's size over its scale (turned
    // with its transform).
    AScreenRect LogicalRect() const;
    // The surface that shows the balls on it, when it has one.
    std::unique_ptr<AOutputSurface> surface;

private:
    static const wl_output_listener LISTENER;
    static void Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                         std::int32_t, std::int32_t, const char*, const char*,
                         std::int32_t transform);
    static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                     std::int32_t height, std::int32_t);
    static void Done(void* data, wl_output*);
    static void Scaled(void* data, wl_output*, std::int32_t factor);
    static void Named(void* data, wl_output*, const char* name);
    static void Description(void*, wl_output*, const char*) {}
    static void XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y);
    static void XdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height);
    static void XdgDone(void* data, zxdg_output_v1*);
    static void XdgNamed(void* data, zxdg_output_v1*, const char* name);
    static void XdgDescription(void*, zxdg_output_v1*, const char*) {}
    // Binds the output's xdg-output once.
    void BindXdg(zxdg_output_manager_v1* manager);

    std::uint32_t globalName;
    std::uint32_t version;
    wl_output* output;
    zxdg_output_v1* xdgOutput = nullptr;
    std::function<void(AWaylandOutput&)> described_;
    std::string name;
    bool named = false;
    int scale = 1;
    bool described = false;
    // Where it lies: as wl_output tells it, and as xdg-output does once it told both.
    int x = 0;
    int y = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    bool turned = false; // a transform of a quarter or three quarters of a turn
    bool placeAsked = false;
    bool xdgPlaced = false;
    bool xdgPositionTold = false;
    bool xdgSizeTold = false;
    AScreenRect xdgRect;
};
