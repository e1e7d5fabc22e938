/*
 * Tells a local display name (no host or "unix", something after the last colon) from a networked
 * one.
 */
#include "x11/DisplayName.h"

bool IsLocalDisplayName(const std::string& name) {
    const std::string::size_type colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 >= name.size()) {
        return false;
    }
    const std::string host = name.substr(0, colon);
    return host.empty() || host == "unix";
}
