/*
 * Global counters shared by the error handler and every trap. Each error raises the count and
 * records its serial. Inside a trap it is then swallowed; outside, BadWindow and BadDrawable mark
 * the resource as missing, and any other error is printed. Traps nest through the depth counter.
 */
#include "x11/XErrors_x11.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

int trapDepth = 0;
int errorCount = 0;
unsigned long lastErrorSerial = 0;
std::set<XID> missingWindows;

int OnError(Display* display, XErrorEvent* error) {
    ++errorCount;
    lastErrorSerial = error->serial;
    if (trapDepth > 0) {
        return 0;
    }
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        missingWindows.insert(error->resourceid);
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "zephirol: X error: %s (request %d, resource 0x%lx)\n", text,
                 error->request_code, error->resourceid);
    return 0;
}

int OnConnectionLost(Display* display) {
    std::fprintf(stderr, "zephirol: lost the connection to the X server %s\n",
                 DisplayString(display));
    std::fflush(stderr);
    // Xlib must not be entered again, and it would end the program anyway.
    _exit(1);
}

} // namespace

void InstallXErrorHandlers() {
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
}

AXErrorTrap::AXErrorTrap(Display* display_) : display(display_) {
    XSync(display, False); // earlier requests' errors are not this trap's
    ++trapDepth;
    countBefore = errorCount;
}

AXErrorTrap::~AXErrorTrap() {
    // Syncing before the depth drops makes the errors of requests sent inside the trap arrive
    // while it still swallows them, so they are neither printed nor marked missing.
    XSync(display, False);
    --trapDepth;
}

int AXErrorTrap::Count() {
    // Syncing makes the server answer every request sent so far, so their errors reach OnError
    // before the difference is taken.
    XSync(display, False);
    return errorCount - countBefore;
}

bool XWindowReportedMissing(XID window) {
    return missingWindows.count(window) != 0;
}

unsigned long LastXErrorSerial() {
    return lastErrorSerial;
}
