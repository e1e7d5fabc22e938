// One surface that shows a scene: an overlay or background layer surface on one output, or an
// xdg-shell window (full-screen on an output where there is no layer-shell, or the --window).
// It lays its scene out at the buffer's physical pixels: anew when the surface's shape changes,
// the same balls rescaled when only its scale does. With --span its scene shows its output's part
// of one world over every output instead, at the same pixels. It draws in answer to its frame
// callbacks only, into a buffer the compositor does not hold, only where the frame changed, and
// damages only that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "linux/PixelScene.h"
#include "linux/PowerRule.h"
#include "wayland/BufferPool.h"
#include "wayland/FrameAreas.h"
#include "wayland/FramePacing.h"
#include "wayland/ShmBuffer_wayland.h"
#include "wayland/WindowFrame_wayland.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

// What every surface of a run uses: the compositor's globals and the run's settings.
struct ASurfaceContext {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    std::uint32_t shmFormat = 0;
    zwlr_layer_shell_v1* layerShell = nullptr;
    AFrameShell shell; // windows
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    int ballCount = 0;
    int speed = 0;
    // The seed of the next scene: each one differs, so that equal outputs show different balls.
    std::function<unsigned()> nextSeed;
    // The surface cannot go on: the run ends with this message.
    std::function<void(const std::string& failure)> failed;
};

// What the surfaces of a run with --span share: one world over every output, the clock that
// moves it (by the latest frame any of them was given), and the seed it was laid out from.
struct ASpanShare {
    ASpanShare(int ballCount, int speed) : world(ballCount, speed), pacing(speed) {}
    ASpanWorld world;
    AFramePacing pacing;
    unsigned seed = 0;
};

enum ASurfaceKind {
    skOverlay,    // the saver's layer surface, taking the keyboard
    skBackground, // the wallpaper's layer surface, taking no input
    skFullScreen, // the saver's full-screen window where there is no layer-shell
    skWindow,     // --window: decorated, full-screen when asked
};

class AOutputSurface {
public:
    // `output` is the output it goes on (null: the compositor's choice, for a window); `label` is
    // what the trace calls it (the output's name, or "window"); `fullscreen` for a window.
    AOutputSurface(const ASurfaceContext& context, ASurfaceKind kind, wl_output* output,
                   std::string label, bool fullscreen);
    ~AOutputSurface();
    AOutputSurface(const AOutputSurface&) = delete;
    AOutputSurface& operator=(const AOutputSurface&) = delete;

    wl_surface* Surface() const { return surface; }
    const std::string& Label() const { return label; }
    // The output it is on changed its scale (or its description is complete).
    void OutputChanged() { Reconfigure(); }
    // An output is going: the surface no longer counts it among those it is on.
    void OutputGone(wl_output* gone);
    // From now on the surface shows `part` (its output's rectangle in the compositor's layout,
    // logical pixels) of the span's world, which must outlive it: at once when it is laid out,
    // else once it is configured. Its frames then move the span's world, not a scene of its own.
    void ShowPart(ASpanShare& span, const AScreenRect& part);
    // Whether it shows `part` of a span's world (or will once configured).
    bool ShowsPart(const AScreenRect& shown) const { return span != nullptr && part == shown; }
    // How the frames come, as the power supply allows: at most one per `frameIntervalCap` ms,
    // the world moving by the time that passed; or rest: one black frame, its buffers given back,
    // and no frames asked for until the rest ends.
    void SetPace(const APowerPace& pace);
    // The compositor dropped the layer surface (its output went), the user closed the window, or
    // the surface failed; nothing is drawn or committed on it from then on.
    bool Closed() const { return closed; }
    bool IsWindow() const { return frame != nullptr; }

private:
    static const struct wl_surface_listener SURFACE_LISTENER;
    static const struct wl_callback_listener FRAME_LISTENER;

    static void Entered(void* data, wl_surface*, wl_output* output);
    static void Left(void* data, wl_surface*, wl_output* output);
    static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
    static void LayerConfigured(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                                std::uint32_t width, std::uint32_t height);
    static void LayerClosed(void* data, zwlr_layer_surface_v1*);
    // The window's frame: the compositor's size (0 x 0 keeps the present one).
    void WindowConfigured(int width, int height);
    static void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale);

    // The scale in 120ths the buffers are drawn at now.
    int Scale120() const;
    // Lays the scene out anew when the size or the scale changed; the first frame follows.
    void Reconfigure();
    // Lays the scene out in new buffers at the present size: its part of the span's world, or a
    // scene of its own from a new seed; the same balls rescaled where `rescale` and only the
    // scale changed. Then shows its first frame.
    void LayOut(bool rescale);
    // Draws the next frame into a free buffer and sends it; waits for a release when none is.
    void SendFrame();
    // One more buffer for the pool; false (the run told) when it cannot be made.
    bool AddBuffer();
    // Drops the buffers (the compositor keeps what it shows) and takes new ones from now on.
    void DropBuffers();
    // Drops a frame already asked for and shows the surface as the pace allows: black at rest,
    // else its next frame at once.
    void ShowAnew();
    // Shows one black buffer, the surface's whole, while resting.
    void ShowBlack();
    // Asks for the next frame callback, with nothing new to show.
    void AskForFrame();
    void Fail(const std::string& failure);

    const ASurfaceContext& context;
    ASurfaceKind kind;
    wl_output* output;
    std::string label;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    std::unique_ptr<AWindowFrame> frame;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    wl_callback* frameCallback = nullptr;

    int logicalWidth = 0; // the surface's size as the compositor configured it
    int logicalHeight = 0;
    int preferred120 = 0; // the fractional scale asked for; 0 while none was
    std::set<wl_output*> enteredOutputs;
    bool configured = false;
    bool closed = false;
    bool fullscreen = false;

    // What the scene was laid out for.
    int bufferWidth = 0;
    int bufferHeight = 0;
    int layoutScale120 = 0;
    unsigned seed = 0;          // the scene's
    ASpanShare* span = nullptr; // with --span: the world it shows a part of
    AScreenRect part;           // that part

    APixelScene scene;
    AFramePacing pacing;
    ABufferPool pool;
    std::vector<std::unique_ptr<AShmBuffer>> buffers;
    bool waitingForBuffer = false;  // a frame is due but every buffer is held
    APowerPace pace;                // as the power supply allows
    std::uint32_t lastDrawTime = 0; // the frame callback's time of the last frame drawn
    bool drawnSinceLayout = false;
    unsigned framesSinceLayout = 0;
    AFrameAreas areas; // tallied only when tracing
};
