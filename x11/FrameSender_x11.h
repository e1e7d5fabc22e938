// Shows areas of the frame in the window. The pixels go through a shared-memory image (MIT-SHM)
// where the X server has the extension and shares memory with this program, and through plain
// XPutImage otherwise (a remote display, or a server without it). Either way only the named
// areas travel.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <string>
#include <vector>

#include "host/ScreenRect.h"
#include "scene/PixelFrame.h"
#include "x11/ImageTransfer.h"

class AFrameSender {
public:
    AFrameSender(Display* display, Window window, Visual* visual, int depth);
    ~AFrameSender();
    AFrameSender(const AFrameSender&) = delete;
    AFrameSender& operator=(const AFrameSender&) = delete;

    // An image of width x height in the window's pixel format; false with the reason in `error`
    // when the window's pixels are of a kind this program cannot write.
    bool Resize(int width, int height, std::string& error);

    // Writes the areas of the frame into the image and sends them to the window.
    void Send(const APixelFrame& frame, const std::vector<AScreenRect>& areas);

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
    int completionEvent = -1; // none when the server has no MIT-SHM
    bool readPending = false; // a shared image sent and not yet read by the server
};
