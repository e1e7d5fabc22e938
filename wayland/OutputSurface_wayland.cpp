#include "wayland/OutputSurface_wayland.h"

#include <algorithm>

#include "fractional-scale-v1-client-protocol.h"
#include "linux/BallPictures.h"
#include "viewporter-client-protocol.h"
#include "wayland/BufferFrame.h"
#include "wayland/DamageBands.h"
#include "wayland/OpaqueBits.h"
#include "wayland/Output_wayland.h"
#include "wayland/SurfaceScale.h"
#include "wayland/Trace.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

// A window's size until the compositor chooses one.
constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
constexpr const char* WINDOW_TITLE = "Zephirol";
// Every this many frames of a layout the trace says it is still drawing.
constexpr unsigned TRACE_FRAME_INTERVAL = 60;
constexpr const char* NAMESPACE = "zephirol";

// What the trace calls a kind of surface.
const char* KindName(ASurfaceKind kind, bool fullscreen) {
    switch (kind) {
    case skOverlay:
        return "overlay";
    case skBackground:
        return "background";
    case skFullScreen:
        return "fullscreen";
    case skWindow:
        break;
    }
    return fullscreen ? "fullscreen" : "window";
}

} // namespace

const wl_surface_listener AOutputSurface::SURFACE_LISTENER = {Entered, Left};
const wl_callback_listener AOutputSurface::FRAME_LISTENER = {FrameDone};

AOutputSurface::AOutputSurface(const ASurfaceContext& context_, ASurfaceKind kind_,
                               wl_output* output_, std::string label_, bool fullscreen_)
    : context(context_), kind(kind_), output(output_), label(std::move(label_)),
      fullscreen(fullscreen_ || kind_ == skFullScreen),
      scene(context_.ballCount, context_.speed, BallPicture), pacing(context_.speed) {
    surface = wl_compositor_create_surface(context.compositor);
    wl_surface_add_listener(surface, &SURFACE_LISTENER, this);
    if (context.fractionalScales != nullptr && context.viewporter != nullptr) {
        viewport = wp_viewporter_get_viewport(context.viewporter, surface);
        fractionalScale =
            wp_fractional_scale_manager_v1_get_fractional_scale(context.fractionalScales, surface);
        static const wp_fractional_scale_v1_listener scaleListener = {PreferredScale};
        wp_fractional_scale_v1_add_listener(fractionalScale, &scaleListener, this);
    }
    Trace("surface " + label + " " + KindName(kind, fullscreen));
    if (kind == skFullScreen || kind == skWindow) {
        logicalWidth = WINDOW_WIDTH;
        logicalHeight = WINDOW_HEIGHT;
        AFrameEvents events;
        events.configured = [this](int width, int height) { WindowConfigured(width, height); };
        events.closed = [this] { closed = true; };
        events.commitAsked = [this] {
            if (!closed) {
                wl_surface_commit(surface);
            }
        };
        frame =
            std::make_unique<AWindowFrame>(context.shell, surface, WINDOW_TITLE, kind == skWindow,
                                           fullscreen, output, std::move(events));
        return;
    }
    const bool overlay = kind == skOverlay;
    layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        context.layerShell, surface, output,
        overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        NAMESPACE);
    static const zwlr_layer_surface_v1_listener layerListener = {LayerConfigured, LayerClosed};
    zwlr_layer_surface_v1_add_listener(layerSurface, &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface, -1); // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layerSurface, overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!overlay) {
        // The wallpaper takes no pointer either: clicks go to the desktop.
        wl_region* nothing = wl_compositor_create_region(context.compositor);
        wl_surface_set_input_region(surface, nothing);
        wl_region_destroy(nothing);
    }
    wl_surface_commit(surface); // no buffer: the compositor answers with a configure
}

AOutputSurface::~AOutputSurface() {
    if (frameCallback != nullptr) {
        wl_callback_destroy(frameCallback);
    }
    if (fractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(fractionalScale);
    }
    if (viewport != nullptr) {
        wp_viewport_destroy(viewport);
    }
    if (layerSurface != nullptr) {
        zwlr_layer_surface_v1_destroy(layerSurface);
    }
    frame.reset();
    wl_surface_destroy(surface);
    buffers.clear(); // after the surface: the compositor may read the last one until then
}

void AOutputSurface::Entered(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<AOutputSurface*>(data);
    if (AWaylandOutput::Of(output) == nullptr) {
        return; // the same output as another's proxy, or one already gone
    }
    self->enteredOutputs.insert(output);
    self->Reconfigure();
}

void AOutputSurface::Left(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<AOutputSurface*>(data);
    self->enteredOutputs.erase(output);
    self->Reconfigure();
}

void AOutputSurface::OutputGone(wl_output* gone) {
    if (output == gone) {
        output = nullptr;
    }
    if (enteredOutputs.erase(gone) > 0) {
        Reconfigure();
    }
}

int AOutputSurface::Scale120() const {
    if (preferred120 > 0) {
        return preferred120;
    }
    int scale = 1;
    if (output != nullptr) {
        scale = AWaylandOutput::ScaleOf(output);
    } else {
        for (wl_output* entered : enteredOutputs) {
            scale = std::max(scale, AWaylandOutput::ScaleOf(entered));
        }
    }
    return std::max(scale, 1) * SCALE_DENOMINATOR;
}

void AOutputSurface::Reconfigure() {
    if (!configured || closed) {
        return;
    }
    const int scale120 = Scale120();
    const ABufferSize size = ScaledBufferSize(logicalWidth, logicalHeight, scale120);
    if (size.width == bufferWidth && size.height == bufferHeight && scale120 == layoutScale120) {
        return;
    }
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    bufferWidth = size.width;
    bufferHeight = size.height;
    layoutScale120 = scale120;
    if (preferred120 > 0) {
        wl_surface_set_buffer_scale(surface, 1);
        wp_viewport_set_destination(viewport, logicalWidth, logicalHeight);
    } else {
        wl_surface_set_buffer_scale(surface, scale120 / SCALE_DENOMINATOR);
    }
    // Opaque everywhere: the compositor need not draw what lies beneath.
    wl_region* opaque = wl_compositor_create_region(context.compositor);
    wl_region_add(opaque, 0, 0, logicalWidth, logicalHeight);
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);
    // A change of scale alone (the first preferred scale coming after the first frame, too)
    // shows the same balls in the new pixels; a new shape is a new scene.
    LayOut(true);
}

void AOutputSurface::ShowPart(ASpanShare& share, const AScreenRect& newPart) {
    span = &share;
    part = newPart;
    if (configured && !closed && bufferWidth > 0) {
        LayOut(false);
    }
}

void AOutputSurface::LayOut(bool rescale) {
    // New buffers: the old ones are dropped at once (the compositor keeps what it shows).
    DropBuffers();
    if (!AddBuffer()) {
        return;
    }
    std::uint32_t* pixels = buffers.back()->Pixels();
    const int stride = buffers.back()->Stride();
    // A span's part is rescaled only while the scene shows one already.
    const bool rescaled = rescale && (span == nullptr || scene.Span() != nullptr) &&
                          scene.Rescale(bufferWidth, bufferHeight, pixels, stride);
    if (!rescaled && span != nullptr) {
        seed = span->seed;
        scene.ShowPart(span->world, part, bufferWidth, bufferHeight, pixels, stride);
    } else if (!rescaled) {
        seed = context.nextSeed();
        scene.Layout(bufferWidth, bufferHeight, seed, pixels, stride);
    }
    pacing.Restart();
    framesSinceLayout = 0;
    areas = AFrameAreas();
    drawnSinceLayout = false;
    Trace("layout " + label + " " + std::to_string(bufferWidth) + " " +
          std::to_string(bufferHeight) + " " + ScaleText(layoutScale120) + " " +
          std::to_string(seed));
    ShowAnew();
}

void AOutputSurface::ShowAnew() {
    if (frameCallback != nullptr) {
        // A frame is asked for already; what changed shows at once all the same.
        wl_callback_destroy(frameCallback);
        frameCallback = nullptr;
    }
    if (pace.rest) {
        ShowBlack();
        return;
    }
    SendFrame();
}

void AOutputSurface::DropBuffers() {
    buffers.clear();
    pool.Reset(bufferWidth, bufferHeight);
    waitingForBuffer = false;
}

void AOutputSurface::ShowBlack() {
    DropBuffers();
    if (!AddBuffer()) {
        return;
    }
    AShmBuffer& buffer = *buffers.back();
    std::fill(buffer.Pixels(),
              buffer.Pixels() + static_cast<std::size_t>(buffer.Stride()) *
                                    static_cast<std::size_t>(bufferHeight),
              OPAQUE_BITS);
    wl_surface_attach(surface, buffer.Buffer(), 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, bufferWidth, bufferHeight);
    wl_surface_commit(surface);
    wl_display_flush(context.display);
    Trace("rest " + label);
}

void AOutputSurface::AskForFrame() {
    frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(frameCallback, &FRAME_LISTENER, this);
    wl_surface_commit(surface);
}

void AOutputSurface::SetPace(const APowerPace& newPace) {
    const bool wasResting = pace.rest;
    pace = newPace;
    if (!configured || closed || bufferWidth <= 0 || pace.rest == wasResting) {
        return;
    }
    if (!pace.rest) {
        // Awake: the scene, where it was, drawn whole into new buffers.
        DropBuffers();
        pacing.Restart();
        Trace("awake " + label);
    }
    ShowAnew();
}

void AOutputSurface::SendFrame() {
    if (closed) {
        return;
    }
    std::optional<std::size_t> index = pool.Free();
    if (!index && pool.CanAdd()) {
        if (!AddBuffer()) {
            return;
        }
        index = pool.Count() - 1;
    }
    if (!index) {
        waitingForBuffer = true; // the next release sends it
        return;
    }
    AShmBuffer& buffer = *buffers[*index];
    const std::vector<AScreenRect>& changed =
        DrawIntoBuffer(scene, pool.Missing(*index), buffer.Pixels(), buffer.Stride());
    frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(frameCallback, &FRAME_LISTENER, this);
    if (changed.empty()) {
        // Nothing moved by a whole pixel: the frame on screen stays, and only the next frame is
        // asked for.
        wl_surface_commit(surface);
        return;
    }
    const std::vector<AScreenRect> damage =
        DamageBands(pool.Send(*index, changed), MAX_DAMAGE_RECTANGLES);
    wl_surface_attach(surface, buffer.Buffer(), 0, 0);
    for (const AScreenRect& area : damage) {
        wl_surface_damage_buffer(surface, area.left, area.top, area.Width(), area.Height());
    }
    wl_surface_commit(surface);
    // Sent now, not when every event that came with this one is handled: the first frames of
    // several outputs would otherwise wait for the last one's layout. A full socket takes the
    // rest when the run's loop flushes.
    wl_display_flush(context.display);
    ++framesSinceLayout;
    const bool tallied = Tracing() && framesSinceLayout > 1; // the first frame is whole
    if (tallied) {
        areas.Add(changed, damage, scene.Drawn());
    }
    if (framesSinceLayout == 1 || framesSinceLayout % TRACE_FRAME_INTERVAL == 0) {
        Trace("frame " + label + " " + std::to_string(framesSinceLayout));
        if (tallied) {
            Trace("areas " + label + " " + areas.Report(bufferWidth, bufferHeight));
        }
    }
}

bool AOutputSurface::AddBuffer() {
    // Counted in the pool only once it is made: a pool entry without a buffer would be drawn into.
    const std::size_t index = pool.Count();
    std::string error;
    std::unique_ptr<AShmBuffer> buffer = AShmBuffer::Create(
        context.shm, bufferWidth, bufferHeight, context.shmFormat,
        [this, index] {
            pool.Release(index);
            if (waitingForBuffer) {
                waitingForBuffer = false;
                SendFrame();
            }
        },
        error);
    if (!buffer) {
        Fail(error);
        return false;
    }
    buffers.push_back(std::move(buffer));
    pool.Add();
    return true;
}

void AOutputSurface::FrameDone(void* data, wl_callback* callback, std::uint32_t time) {
    auto* self = static_cast<AOutputSurface*>(data);
    wl_callback_destroy(callback);
    self->frameCallback = nullptr;
    if (self->closed || self->pace.rest) {
        return;
    }
    // On battery a frame comes at most so often; the next one moves the world by all the time
    // that passed meanwhile. A millisecond of slack keeps a 60 Hz output at every other frame.
    if (self->pace.frameIntervalCap > 0 && self->drawnSinceLayout &&
        static_cast<double>(time - self->lastDrawTime) + 1.0 < self->pace.frameIntervalCap) {
        self->AskForFrame();
        return;
    }
    self->lastDrawTime = time;
    self->drawnSinceLayout = true;
    if (self->span != nullptr) {
        // The world every output shows moves by the time that passed once, whichever output's
        // frame comes first: this one draws it as it is at this frame's time.
        self->span->world.Advance(self->span->pacing.WorldTimeTo(time));
    } else {
        self->scene.Advance(self->pacing.WorldTimeFor(time));
    }
    self->SendFrame();
}

void AOutputSurface::LayerConfigured(void* data, zwlr_layer_surface_v1* layerSurface,
                                     std::uint32_t serial, std::uint32_t width,
                                     std::uint32_t height) {
    auto* self = static_cast<AOutputSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    self->logicalWidth = static_cast<int>(width);
    self->logicalHeight = static_cast<int>(height);
    self->configured = true;
    self->Reconfigure();
}

void AOutputSurface::LayerClosed(void* data, zwlr_layer_surface_v1*) {
    auto* self = static_cast<AOutputSurface*>(data);
    self->closed = true;
}

void AOutputSurface::WindowConfigured(int width, int height) {
    if (width > 0 && height > 0) { // else the window keeps the size it has
        logicalWidth = width;
        logicalHeight = height;
    }
    if (!configured) {
        Trace("decoration " + label + " " + AWindowFrame::DecorationName(frame->Decoration()));
    }
    configured = true;
    Reconfigure();
}

void AOutputSurface::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* self = static_cast<AOutputSurface*>(data);
    self->preferred120 = static_cast<int>(scale);
    self->Reconfigure();
}

void AOutputSurface::Fail(const std::string& failure) {
    closed = true;
    context.failed(failure);
}
