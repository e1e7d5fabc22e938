/*
 * Reads the monitors from RandR 1.5, or else from Xinerama, turning each into a rectangle in root
 * coordinates with a primary flag. Xinerama names no primary, so its heads all come out not
 * primary.
 */
#include "x11/Monitors_x11.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace {

std::vector<AMonitor> RandRMonitors(Display* display, Window root) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Monitors came with RandR 1.5.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
        return {};
    }
    int count = 0;
    // True asks for the active monitors only.
    XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count);
    std::vector<AMonitor> monitors;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = list[i];
        monitors.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
    }
    if (list != nullptr) {
        XRRFreeMonitors(list);
    }
    return monitors;
}

std::vector<AMonitor> XineramaHeads(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) {
        return {};
    }
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    std::vector<AMonitor> monitors;
    for (int i = 0; i < count; ++i) {
        const XineramaScreenInfo& h = heads[i];
        monitors.push_back({{h.x_org, h.y_org, h.x_org + h.width, h.y_org + h.height}, false});
    }
    if (heads != nullptr) {
        XFree(heads);
    }
    return monitors;
}

} // namespace

std::vector<AMonitor> ScreenMonitors(Display* display, Window root) {
    std::vector<AMonitor> monitors = RandRMonitors(display, root);
    // One RandR monitor or none falls through to Xinerama, which may list the heads of a server
    // that joins screens. Its result stands even when empty, dropping a single RandR monitor.
    if (monitors.size() > 1) {
        return monitors;
    }
    return XineramaHeads(display);
}
