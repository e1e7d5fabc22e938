// The monitor-layout planning with any list of monitors: overlapping, mirrored, empty or
// inverted, far apart, anywhere in the coordinate range. The plan is either a clear refusal (the
// empty layout: no monitor has pixels, or the virtual screen is too large for a window's size)
// or covers every monitor: one scene per distinct monitor, exactly its rectangle on the screen,
// inside the window, the primary's first. The balls laid out in a scene lie inside it and apart.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "host/MonitorLayout.h"
#include "scene/SceneLayout.h"
#include "settings/SettingsReaders.h"

namespace {

constexpr long long LARGEST_SIZE = std::numeric_limits<int>::max();
// Scenes whose balls are laid out, per input: the layout of one scene does not depend on others.
constexpr std::size_t SCENES_WITH_BALLS = 2;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

AScreenRect RandomRect(FuzzedDataProvider& input) {
    AScreenRect r;
    r.left = input.ConsumeIntegral<int>();
    r.top = input.ConsumeIntegral<int>();
    // Mostly a size from the corner, which reaches real layouts; else any corner at all.
    if (input.ConsumeBool()) {
        r.right = static_cast<int>(std::min<long long>(
            LARGEST_SIZE, static_cast<long long>(r.left) + input.ConsumeIntegral<std::uint16_t>()));
        r.bottom = static_cast<int>(std::min<long long>(
            LARGEST_SIZE, static_cast<long long>(r.top) + input.ConsumeIntegral<std::uint16_t>()));
    } else {
        r.right = input.ConsumeIntegral<int>();
        r.bottom = input.ConsumeIntegral<int>();
    }
    return r;
}

void CheckBalls(const ASceneArea& scene, int ballCount, unsigned seed) {
    std::minstd_rand generator(seed);
    const std::vector<ABall> balls = LayOutBalls(scene.width, scene.height, ballCount, [&] {
        return static_cast<int>(generator() & 0x7FFF); // RAND_MAX of the Windows runtime
    });
    Require(static_cast<int>(balls.size()) <= ballCount);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const ABall& a = balls[i];
        Require(a.position.x - a.radius >= 0.0 && a.position.x + a.radius <= scene.width);
        Require(a.position.y - a.radius >= 0.0 && a.position.y + a.radius <= scene.height);
        for (std::size_t j = 0; j < i; ++j) {
            const ABall& b = balls[j];
            Require(std::hypot(a.position.x - b.position.x, a.position.y - b.position.y) >=
                    a.radius + b.radius);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int ballCount = input.ConsumeIntegralInRange(MIN_NUMBER, MAX_NUMBER);
    const unsigned seed = input.ConsumeIntegral<unsigned>();
    std::vector<AMonitor> monitors(input.ConsumeIntegralInRange(0, 8));
    for (AMonitor& m : monitors) {
        m.rect = RandomRect(input);
        m.primary = input.ConsumeBool();
    }
    const AMonitorLayout layout = PlanMonitorLayout(monitors);

    // The distinct monitors with pixels, in order, and the one that should come first.
    std::vector<AMonitor> distinct;
    for (const AMonitor& m : monitors) {
        if (m.rect.IsEmpty()) {
            continue;
        }
        auto copy = std::find_if(distinct.begin(), distinct.end(),
                                 [&](const AMonitor& d) { return d.rect == m.rect; });
        if (copy == distinct.end()) {
            distinct.push_back(m);
        } else {
            copy->primary = copy->primary || m.primary;
        }
    }
    long long left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const AScreenRect& r = distinct[i].rect;
        left = i == 0 ? r.left : std::min<long long>(left, r.left);
        top = i == 0 ? r.top : std::min<long long>(top, r.top);
        right = i == 0 ? r.right : std::max<long long>(right, r.right);
        bottom = i == 0 ? r.bottom : std::max<long long>(bottom, r.bottom);
    }
    if (layout.IsEmpty()) {
        Require(distinct.empty() || right - left > LARGEST_SIZE || bottom - top > LARGEST_SIZE);
        Require(layout.window == AScreenRect{});
        return 0;
    }

    Require(layout.scenes.size() == distinct.size());
    Require(layout.window == AScreenRect{static_cast<int>(left), static_cast<int>(top),
                                         static_cast<int>(right), static_cast<int>(bottom)});
    // Each monitor's scene: its size, at its offset from the window's corner.
    auto sceneOf = [&](const AScreenRect& r) {
        return std::find_if(layout.scenes.begin(), layout.scenes.end(), [&](const ASceneArea& s) {
            return s.width == r.Width() && s.height == r.Height() &&
                   static_cast<long long>(s.x) == r.left - left &&
                   static_cast<long long>(s.y) == r.top - top;
        });
    };
    for (const AMonitor& m : distinct) {
        const auto scene = sceneOf(m.rect);
        Require(scene != layout.scenes.end());
        Require(SceneOnScreen(layout, *scene) == m.rect);
    }
    auto primary =
        std::find_if(distinct.begin(), distinct.end(), [](const AMonitor& m) { return m.primary; });
    if (primary == distinct.end()) {
        primary = std::find_if(distinct.begin(), distinct.end(),
                               [](const AMonitor& m) { return m.rect.Contains(0, 0); });
    }
    if (primary == distinct.end()) {
        primary = distinct.begin();
    }
    Require(sceneOf(primary->rect) == layout.scenes.begin());
    for (std::size_t i = 0; i < layout.scenes.size() && i < SCENES_WITH_BALLS; ++i) {
        CheckBalls(layout.scenes[i], ballCount, seed + static_cast<unsigned>(i));
    }
    return 0;
}
