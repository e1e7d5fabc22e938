/*
 * Parses comma-separated WIDTHxHEIGHT+X+Y heads into rectangles and shifts them all by the first
 * head's top-left corner so that head sits at (0,0). Repeated rectangles are kept once, in
 * first-seen order. A malformed head, an empty layout or a trailing comma yields nothing.
 */
#include "tools/monitors/PromisedMonitors.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

std::optional<std::vector<AScreenRect>> PromisedMonitors(const std::string& layout) {
    std::vector<AScreenRect> heads;
    std::stringstream list(layout);
    std::string head;
    while (std::getline(list, head, ',')) {
        int width = 0, height = 0, x = 0, y = 0, used = 0;
        // %n records how many characters the scan consumed, so trailing text such as
        // "1920x1080+0+0x" fails the length check. An empty head between two commas makes sscanf
        // return EOF, not 4.
        if (std::sscanf(head.c_str(), "%dx%d+%d+%d%n", &width, &height, &x, &y, &used) != 4 ||
            used != static_cast<int>(head.size()) || width <= 0 || height <= 0 || x < 0 || y < 0) {
            return std::nullopt;
        }
        heads.push_back({x, y, x + width, y + height});
    }
    // getline yields no empty token after a final comma, so that case is caught here. The empty
    // test runs first, so back() never sees an empty layout.
    if (heads.empty() || layout.back() == ',') {
        return std::nullopt;
    }
    const int originX = heads.front().left, originY = heads.front().top;
    std::vector<AScreenRect> monitors;
    for (const AScreenRect& h : heads) {
        const AScreenRect moved{h.left - originX, h.top - originY, h.right - originX,
                                h.bottom - originY};
        if (std::find(monitors.begin(), monitors.end(), moved) == monitors.end()) {
            monitors.push_back(moved);
        }
    }
    return monitors;
}
