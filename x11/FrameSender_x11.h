// Shows areas of the frame in the window. The pixels go through a shared-memory image (MIT-SHM)
// where the X server has the extension and runs on this machine (a local display name), and
// through plain XPutImage otherwise (a remote or forwarded display, or a server without it).
// Either way only the named areas travel.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/ScreenRect.h"
#include "scene/PixelFrame.h"
#include "x11/ImageTransfer.h"

// The longest wait for the server to read a shared image; it takes well under a millisecond.
constexpr std::chrono::milliseconds COMPLETION_WAIT{1000};

class AFrameSender {
public:
    // `completionWait` bounds each wait for the server to read a shared image.
    AFrameSender(Display* display, Window window, Visual* visual, int depth,
                 std::chrono::milliseconds completionWait = COMPLETION_WAIT);
    ~AFrameSender();
    AFrameSender(const AFrameSender&) = delete;
    AFrameSender& operator=(const AFrameSender&) = delete;

    // An image of width x height in the window's pixel format; false with the reason in `error`
    // when the window's pixels are of a kind this program cannot write.
    bool Resize(int width, int height, std::string& error);

    // The image's pixels, when the frame can be drawn straight into them (rows `stride` pixels
    // apart); null when the window's pixel format differs from the frame's.
    std::uint32_t* FrameMemory(int& stride) const;

    // Waits, within bounds, until the server has read the last frame out of shared memory (or
    // has refused the put with an error): the frame drawn straight into the image must not
    // change under it.
    void BeforeDrawing() { WaitUntilImageRead(); }

    // Sends the areas of the frame to the window, after writing them into the image when the
    // frame is not drawn there already.
    void Send(const APixelFrame& frame, const std::vector<AScreenRect>& areas);

    // Paints the window's width x height black, as the frame's background is: the picture at
    // rest, when no frame is drawn.
    void ShowBlack(int width, int height);

    // Takes the server's word that it has read a shared image; true when the event was that.
    bool HandleEvent(const XEvent& event);

    bool UsesSharedMemory() const { return shared; }

private:
    bool MakeSharedImage(int width, int height);
    void MakePlainImage(int width, int height);
    void FreeImage();
    void WaitUntilImageRead();

    Display* display;
    Window window;
    Visual* visual;
    int depth;
    GC gc;
    XImage* image = nullptr;
    AImageFormat format;
    bool shared = false;
    XShmSegmentInfo segment{};
    std::chrono::milliseconds completionWait;
    int completionEvent = -1;    // none when shared memory is not used with this server
    bool readPending = false;    // a shared image sent and not yet read by the server
    unsigned long putSerial = 0; // the request that asked for the pending completion
};
