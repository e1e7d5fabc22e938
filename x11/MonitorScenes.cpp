/*
 * Layout builds the frame and one scene per kept part, or a shared span world when spanning two or
 * more parts. Update advances the scenes, or that world just once. Draw gathers each scene's
 * changed rectangles, shifted into window coordinates. Layout must run before Update and Draw,
 * because the frame and scenes are only made there. Each scene draws in place into its part of the
 * one frame.
 */
#include "x11/MonitorScenes.h"

AMonitorScenes::AMonitorScenes(int ballCount_, int speed_, APictureLookup pictures_, bool span_)
    : ballCount(ballCount_), speed(speed_), pictures(std::move(pictures_)), span(span_) {}

void AMonitorScenes::Layout(int width, int height, const std::vector<ASceneArea>& parts,
                            const ASceneSeeds& seeds, std::uint32_t* memory, int stride) {
    // Given memory is drawn in directly; otherwise the frame holds pixels of its own.
    if (memory != nullptr) {
        frame.Lend(memory, width, height, stride);
    } else {
        frame.Resize(width, height);
    }
    const AScreenRect window{0, 0, width, height};
    std::vector<ASceneArea> kept;
    for (const ASceneArea& part : parts) {
        const AScreenRect clipped = Intersection(
            window, AScreenRect{part.x, part.y, part.x + part.width, part.y + part.height});
        if (!clipped.IsEmpty()) {
            kept.push_back({clipped.Width(), clipped.Height(), clipped.left, clipped.top});
        }
    }
    // When every part falls outside the window, one scene over the whole window stands in.
    if (kept.empty()) {
        kept.push_back({width, height, 0, 0});
    }
    scenes.clear();
    spanWorld.reset();
    if (span && kept.size() > 1) {
        std::vector<AScreenRect> rects;
        for (const ASceneArea& area : kept) {
            rects.push_back({area.x, area.y, area.x + area.width, area.y + area.height});
        }
        spanWorld = std::make_unique<ASpanWorld>(ballCount, speed);
        // The first kept part sets the ball sizes, and the world is seeded with seeds(0).
        spanWorld->Layout(rects, rects.front(), seeds(0));
    }
    for (const ASceneArea& area : kept) {
        auto scene = std::make_unique<APixelScene>(ballCount, speed, pictures);
        // Drawn in place: the part's top-left pixel, the rows the frame's.
        std::uint32_t* corner = frame.Height() > 0 ? frame.Row(area.y) + area.x : nullptr;
        // The frame's own memory has rows exactly `width` pixels apart.
        const int rowStride = memory != nullptr ? stride : width;
        if (spanWorld) {
            scene->ShowPart(*spanWorld, {area.x, area.y, area.x + area.width, area.y + area.height},
                            area.width, area.height, corner, rowStride);
        } else {
            // Each independent scene gets the seed of its place in the list, so 0, 1, 2 for three
            // parts.
            scene->Layout(area.width, area.height, seeds(static_cast<unsigned>(scenes.size())),
                          corner, rowStride);
        }
        scenes.push_back({area, std::move(scene)});
    }
    showWhole = true;
}

void AMonitorScenes::Update() {
    if (spanWorld) {
        spanWorld->Advance(StepLength(speed)); // once: the parts share it
        return;
    }
    for (APart& part : scenes) {
        part.scene->Update();
    }
}

const std::vector<AScreenRect>& AMonitorScenes::Draw() {
    areas.clear();
    for (APart& part : scenes) {
        for (const AScreenRect& area : part.scene->Draw()) {
            areas.push_back({area.left + part.area.x, area.top + part.area.y,
                             area.right + part.area.x, area.bottom + part.area.y});
        }
    }
    // After Layout or ShowWhole, the whole frame replaces the gathered areas, so the black outside
    // the parts is shown too.
    if (showWhole) {
        showWhole = false;
        areas.assign(1, AScreenRect{0, 0, frame.Width(), frame.Height()});
    }
    return areas;
}
