#include "x11/FrameSender_x11.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "x11/DisplayName.h"
#include "x11/XErrors_x11.h"

namespace {

// The server has read this sender's current shared image.
struct ACompletion {
    int eventType;
    ShmSeg segment;

    bool Is(const XEvent& event) const {
        return event.type == eventType &&
               reinterpret_cast<const XShmCompletionEvent&>(event).shmseg == segment;
    }
};

Bool IsCompletion(Display*, XEvent* event, XPointer completion) {
    return reinterpret_cast<const ACompletion*>(completion)->Is(*event);
}

} // namespace

AFrameSender::AFrameSender(Display* display_, Window window_, Visual* visual_, int depth_,
                           std::chrono::milliseconds completionWait_)
    : display(display_), window(window_), visual(visual_), depth(depth_),
      gc(XCreateGC(display_, window_, 0, nullptr)), completionWait(completionWait_) {
    // A server elsewhere (ssh -Y) may attach a segment of the same id on its own machine, and
    // show that memory: only a display reached on this machine shares this program's memory.
    if (IsLocalDisplayName(DisplayString(display)) && XShmQueryExtension(display)) {
        completionEvent = XShmGetEventBase(display) + ShmCompletion;
    }
}

AFrameSender::~AFrameSender() {
    FreeImage();
    XFreeGC(display, gc);
}

bool AFrameSender::Resize(int width, int height, std::string& error) {
    FreeImage();
    if (completionEvent < 0 || !MakeSharedImage(width, height)) {
        MakePlainImage(width, height);
    }
    if (image == nullptr) {
        error = "cannot make an image of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return false;
    }
    format.bitsPerPixel = image->bits_per_pixel;
    format.bytesPerLine = image->bytes_per_line;
    format.mostSignificantFirst = image->byte_order == MSBFirst;
    format.redMask = static_cast<std::uint32_t>(visual->red_mask);
    format.greenMask = static_cast<std::uint32_t>(visual->green_mask);
    format.blueMask = static_cast<std::uint32_t>(visual->blue_mask);
    const std::uint32_t colours = format.redMask | format.greenMask | format.blueMask;
    const std::uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
    format.opaqueMask = depthBits & ~colours;
    if (!CanTransfer(format)) {
        error = "cannot draw on a window of depth " + std::to_string(depth) +
                " with this visual (it needs true colour of 16, 24 or 32 bits a pixel)";
        FreeImage();
        return false;
    }
    return true;
}

bool AFrameSender::MakeSharedImage(int width, int height) {
    image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment, width, height);
    if (image == nullptr) {
        return false;
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    bool attached = false;
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        // A server on another machine cannot reach this memory: it refuses with an error.
        AXErrorTrap trap(display);
        attached = XShmAttach(display, &segment) && trap.Count() == 0;
    }
    // Marked for removal now: the segment goes when both sides let go, even after a crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(segment.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    shared = true;
    return true;
}

void AFrameSender::MakePlainImage(int width, int height) {
    image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (image == nullptr) {
        return;
    }
    image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line) * height, 1));
    if (image->data == nullptr) {
        XDestroyImage(image);
        image = nullptr;
    }
    shared = false;
}

void AFrameSender::FreeImage() {
    if (image == nullptr) {
        return;
    }
    if (shared) {
        // The server keeps its own attachment until it has handled the detach, so nothing
        // waits here; a completion still to come names the old segment and is passed over.
        XShmDetach(display, &segment);
        shmdt(segment.shmaddr);
        image->data = nullptr; // not XDestroyImage's to free
    }
    XDestroyImage(image); // frees a plain image's pixels
    image = nullptr;
    shared = false;
    readPending = false;
}

void AFrameSender::WaitUntilImageRead() {
    // A put that failed is never answered: the wait ends on its error (or that of any later
    // request: the server answers in order, so a completion would have come before it), when
    // the window is gone, and in any case at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + completionWait;
    while (readPending) {
        XEvent event;
        ACompletion completion{completionEvent, segment.shmseg};
        if (XCheckIfEvent(display, &event, IsCompletion, reinterpret_cast<XPointer>(&completion)) ||
            LastXErrorSerial() >= putSerial || XWindowReportedMissing(window) ||
            std::chrono::steady_clock::now() >= deadline) {
            readPending = false;
            break;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
    }
}

std::uint32_t* AFrameSender::FrameMemory(int& stride) const {
    if (image == nullptr || !HoldsFramePixels(format)) {
        return nullptr;
    }
    stride = image->bytes_per_line / 4;
    return reinterpret_cast<std::uint32_t*>(image->data);
}

void AFrameSender::Send(const APixelFrame& frame, const std::vector<AScreenRect>& areas) {
    if (image == nullptr || areas.empty()) {
        return;
    }
    const bool drawnInImage =
        frame.Height() > 0 && reinterpret_cast<const char*>(frame.Row(0)) == image->data;
    if (!drawnInImage) {
        WaitUntilImageRead(); // the last areas written may still be being read
    }
    const AScreenRect all{0, 0, std::min(frame.Width(), image->width),
                          std::min(frame.Height(), image->height)};
    std::vector<AScreenRect> clipped;
    for (const AScreenRect& area : areas) {
        if (!Intersection(area, all).IsEmpty()) {
            clipped.push_back(Intersection(area, all));
        }
    }
    for (size_t i = 0; i < clipped.size(); ++i) {
        const AScreenRect& area = clipped[i];
        if (!drawnInImage) {
            TransferArea(frame, area, format, reinterpret_cast<unsigned char*>(image->data));
        }
        if (shared) {
            // The last put asks for the completion event: the server handles requests in
            // order, so when it has read that area it has read all of them.
            const bool last = i + 1 == clipped.size();
            if (last) {
                putSerial = NextRequest(display);
            }
            XShmPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
                         area.Width(), area.Height(), last ? True : False);
            readPending = readPending || last;
        } else {
            XPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
                      area.Width(), area.Height());
        }
    }
}

void AFrameSender::ShowBlack(int width, int height) {
    XSetForeground(display, gc, ImagePixel(format, 0x000000)); // opaque where it has alpha
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
}

bool AFrameSender::HandleEvent(const XEvent& event) {
    if (event.type != completionEvent) {
        return false;
    }
    if (ACompletion{completionEvent, segment.shmseg}.Is(event)) {
        readPending = false;
    }
    return true;
}
