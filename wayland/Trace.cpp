/*
 * Writes trace lines to stderr, flushing each one, only while tracing is on.
 */
#include "wayland/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool Tracing() {
    // Read once, at the first call; only exactly "1" turns tracing on.
    static const bool tracing = [] {
        const char* value = std::getenv("ZEPHIROL_WAYLAND_TRACE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return tracing;
}

void Trace(const std::string& line) {
    if (Tracing()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}
