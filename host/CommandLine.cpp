#include "host/CommandLine.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal value of the first run of digits at or after p; 0 when none comes before the end.
std::uint32_t ReadNumber(const char* p) {
    while (*p != '\0' && !IsDigit(*p)) {
        ++p;
    }
    std::uint32_t value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    }
    return value;
}

} // namespace

RunMode ParseCommandLine(const char* args, std::uint32_t& handle) {
    handle = 0;
    const char* p = args != nullptr ? args : "";

    // Pass over a leading token: a quoted one whole, otherwise up to a blank (taken too) or slash.
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (*p != '\0' && *p != ' ' && *p != '/') {
            ++p;
        }
        if (*p == ' ') {
            ++p;
        }
    }

    while (*p != '\0' && *p != '/' && *p != '-') {
        ++p;
    }
    if (*p == '\0') {
        return rmConfigure;
    }

    const char letter = p[1]; // may be the terminating NUL
    const char* rest = letter != '\0' ? p + 2 : p + 1;
    switch (letter) {
    case 'C':
    case 'c':
        handle = ReadNumber(rest);
        return rmConfigure;
    case 'P':
    case 'p':
        handle = ReadNumber(rest);
        return rmPreview;
    case 'A':
    case 'a':
        handle = ReadNumber(rest);
        return rmChangePassword;
    case 'T':
    case 't':
        return rmTestWindow;
    default:
        return rmFullScreen;
    }
}
