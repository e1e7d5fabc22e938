#include "host/MonitorLayout.h"

#include <algorithm>
#include <limits>

namespace {

// Each usable monitor once, in the given order: empty rectangles left out, and a repeated
// rectangle folded into its first copy, which keeps a primary flag of any copy.
std::vector<AMonitor> UsableMonitors(const std::vector<AMonitor>& monitors) {
    std::vector<AMonitor> usable;
    for (const AMonitor& monitor : monitors) {
        if (monitor.rect.IsEmpty()) {
            continue;
        }
        auto copy = std::find_if(usable.begin(), usable.end(),
                                 [&](const AMonitor& u) { return u.rect == monitor.rect; });
        if (copy != usable.end()) {
            copy->primary = copy->primary || monitor.primary;
        } else {
            usable.push_back(monitor);
        }
    }
    return usable;
}

// The first flagged monitor; else the one holding the origin, where the platform puts the
// primary's top-left corner; else the first. `monitors` is not empty.
std::vector<AMonitor>::iterator FindPrimary(std::vector<AMonitor>& monitors) {
    auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const AMonitor& m) { return m.primary; });
    if (primary == monitors.end()) {
        primary = std::find_if(monitors.begin(), monitors.end(),
                               [](const AMonitor& m) { return m.rect.Contains(0, 0); });
    }
    return primary != monitors.end() ? primary : monitors.begin();
}

} // namespace

AMonitorLayout PlanMonitorLayout(const std::vector<AMonitor>& monitors) {
    AMonitorLayout layout;
    std::vector<AMonitor> usable = UsableMonitors(monitors);
    if (usable.empty()) {
        return layout;
    }
    // The primary to the front; the others keep their order behind it.
    auto primary = FindPrimary(usable);
    std::rotate(usable.begin(), primary, primary + 1);

    AScreenRect& box = layout.window;
    box = usable.front().rect;
    for (const AMonitor& m : usable) {
        box.left = std::min(box.left, m.rect.left);
        box.top = std::min(box.top, m.rect.top);
        box.right = std::max(box.right, m.rect.right);
        box.bottom = std::max(box.bottom, m.rect.bottom);
    }
    // A window's size is an int: a virtual screen wider or taller than that has no window (and
    // its sizes and offsets below would overflow).
    constexpr long long LARGEST_SIZE = std::numeric_limits<int>::max();
    if (static_cast<long long>(box.right) - box.left > LARGEST_SIZE ||
        static_cast<long long>(box.bottom) - box.top > LARGEST_SIZE) {
        return AMonitorLayout{};
    }
    for (const AMonitor& m : usable) {
        layout.scenes.push_back(
            {m.rect.Width(), m.rect.Height(), m.rect.left - box.left, m.rect.top - box.top});
    }
    return layout;
}
