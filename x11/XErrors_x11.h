// What the X server says went wrong. Xlib reports errors long after the request that caused them
// and, left to itself, ends the program on the first one; here they are recorded instead, so
// that the frame loop can tell that its window is gone and a probe (shared memory on a remote
// server) can fail quietly. A lost connection ends the program with a message and status 1.
#pragma once

#include <X11/Xlib.h>

// Installs the handlers (once per program).
void InstallXErrorHandlers();

// Counts the errors that come while it lives. Count syncs with the server first, so that it
// includes the errors of every request sent before.
class AXErrorTrap {
public:
    explicit AXErrorTrap(Display* display);
    ~AXErrorTrap();
    AXErrorTrap(const AXErrorTrap&) = delete;
    AXErrorTrap& operator=(const AXErrorTrap&) = delete;

    int Count();

private:
    Display* display;
    int countBefore;
};

// Whether an error outside any trap has said that this window is gone (BadWindow, BadDrawable).
bool XWindowReportedMissing(XID window);

// The request number of the latest error that has arrived (0 before any): the server handles
// requests in order, so every request before it has been handled.
unsigned long LastXErrorSerial();
