/*
 * Drives a test case's compositor and program. StartSway or StartNestedSway brings up sway and
 * learns its desktop colour from a still empty output. StartSaver starts the program on sway's
 * socket and waits for its first frames. The checks then poll sway's screenshots or the program's
 * trace until PATIENCE runs out. The helpers report their own failures through gtest and return
 * false or empty, so a case can stop at the first one. StopAll runs after every case and ends the
 * program, the nested sway and then its host, in that order.
 */
#include "wayland/tests/SaverOnSway.h"

#include <signal.h>

#include <map>

#include "linux/tests/PixelCensus.h"
#include "wayland/tests/PortablePixmap.h"

namespace {

// How long the tests wait for what a slow, shared machine still does: sway and the program
// starting, a picture changing, a frame coming.
constexpr auto PATIENCE = 20s;
// At most this share of an output may show the desktop colour once the program covers it (a
// ball's pixel may happen to match it).
constexpr int DESKTOP_SHARE = 100;

} // namespace

void SaverOnSway::StopAll() {
    // The program is ended first, while the compositor it draws on still runs; the pointer is
    // reset whether it ran or not.
    if (saver && saver->Running()) {
        saver->Process().Signal(SIGTERM);
        saver->Process().WaitForExit(5s);
    }
    saver.reset();
    if (sway) {
        EXPECT_TRUE(sway->Stop()) << "sway left something behind";
    }
    sway.reset();
    // The host goes last: the nested sway is built on it and must stop before it.
    if (host) {
        EXPECT_TRUE(host->Stop()) << "the host sway left something behind";
    }
    host.reset();
}

bool SaverOnSway::StartSway(const std::vector<std::pair<int, int>>& sizes) {
    // sizes.at(0) throws on an empty list; the first size makes HEADLESS-1, each further one is
    // added in order, and the failure message numbers them from 2.
    sway = std::make_unique<AHeadlessSway>(sizes.at(0).first, sizes.at(0).second);
    if (!sway->Ready()) {
        ADD_FAILURE() << "sway did not start: " << sway->Log();
        return false;
    }
    for (size_t i = 1; i < sizes.size(); ++i) {
        if (!sway->AddOutput(sizes[i].first, sizes[i].second)) {
            ADD_FAILURE() << "sway made no output " << i + 1 << ": " << sway->Log();
            return false;
        }
    }
    if (!sway->HoldKeyboard()) {
        ADD_FAILURE() << "sway's seat got no keyboard";
        return false;
    }
    // The desktop is learnt before any program starts, so the picture is still sway's empty
    // desktop.
    return LearnDesktop("HEADLESS-1");
}

bool SaverOnSway::LearnDesktop(const std::string& output) {
    const auto empty = sway->Picture(output);
    if (!empty) {
        ADD_FAILURE() << "no picture of sway's empty desktop on " << output;
        return false;
    }
    // Takes the middle entry of the buffer: for 640 × 480 this is index 153600, the first pixel of
    // row 240.
    desktop = empty->rgb.at(empty->rgb.size() / 2);
    return true;
}

bool SaverOnSway::StartNestedSway(int outputs, int width, int height) {
    // The host's output is large enough for every window side by side, though they overlap.
    host = std::make_unique<AHeadlessSway>(1280, 1024, AHeadlessSway::NestingConfig(width, height));
    if (!host->Ready()) {
        ADD_FAILURE() << "the host sway did not start: " << host->Log();
        return false;
    }
    sway = std::make_unique<AHeadlessSway>(*host, outputs, width, height);
    if (!sway->Ready()) {
        ADD_FAILURE() << "the nested sway did not start with " << outputs << " outputs of " << width
                      << " x " << height << ": " << sway->Log();
        return false;
    }
    // A nested sway's outputs are named WL-1, WL-2, ..., so its desktop is learnt from WL-1.
    return LearnDesktop("WL-1");
}

bool SaverOnSway::StartSaver(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& outputs,
                             const std::map<std::string, std::string>& environment) {
    saver = std::make_unique<ASaverProcess>(sway->Socket(), arguments, environment);
    if (!saver->Process().Started()) {
        ADD_FAILURE() << "cannot start " << WaylandProgram();
        return false;
    }
    // Outputs are waited for one after another, each with the full PATIENCE, and the first that
    // draws nothing fails the start.
    for (const std::string& output : outputs) {
        if (!saver->WaitForFirstFrame(output, PATIENCE)) {
            ADD_FAILURE() << "no first frame on " << output << " within "
                          << std::chrono::duration_cast<std::chrono::seconds>(PATIENCE).count()
                          << " s; the program said:\n"
                          << saver->Said();
            return false;
        }
    }
    return true;
}

bool SaverOnSway::Focused(const std::string& device, const std::string& output) {
    if (saver->WaitForFocus(device, output, PATIENCE)) {
        return true;
    }
    ADD_FAILURE() << "sway gave the " << device << " to no surface of the program on "
                  << " within "
                  << std::chrono::duration_cast<std::chrono::seconds>(PATIENCE).count()
                  << " s; the program said:\n"
                  << saver->Said();
    return false;
}

std::optional<ACensus> SaverOnSway::Balls(const std::string& output) {
    const std::uint32_t background = desktop;
    auto picture = CensusUntil([&] { return sway->Picture(output); },
                               [background](const ACensus& c) {
                                   // Fewer than one pixel in DESKTOP_SHARE may show the desktop:
                                   // on 640 × 480, under 3072 of the 307200 pixels.
                                   return c.ShowsBalls() && c.CountRgb(background) * DESKTOP_SHARE <
                                                                c.width * c.height;
                               },
                               PATIENCE);
    if (!picture) {
        // A fresh picture is taken for the failure message and kept as failed-OUTPUT.png; the
        // empty result is returned either way.
        const auto last = sway->Picture(output);
        if (!last) {
            ADD_FAILURE() << "no picture of " << output;
            return picture;
        }
        ADD_FAILURE() << output << " shows no balls of all four colours over the whole output; of "
                      << last->width * last->height << " pixels " << last->CountRgb(background)
                      << " show the desktop, " << last->NotBlack() << " are not black, "
                      << last->OffHue() << " of these of no ball's hue (the picture: "
                      << KeepPicture(*last, "failed-" + output) << "); the program said:\n"
                      << saver->Said();
    }
    return picture;
}

bool SaverOnSway::Moving(const std::string& output, const ACensus& before) {
    // Polls screenshots until one differs from `before` by more than 100 as DifferencesFrom
    // counts, or until PATIENCE passes.
    return CensusUntil([&] { return sway->Picture(output); },
                       [&](const ACensus& c) { return c.DifferencesFrom(before) > 100; }, PATIENCE)
        .has_value();
}

void SaverOnSway::ExpectRunsOn(const std::string& output) {
    // Takes the last frame number now, expects a later one, and then expects the program still to
    // be running after it.
    const long last = saver->LastFrame(output);
    EXPECT_TRUE(saver->WaitForFrameAfter(output, last, PATIENCE))
        << "no frame after number " << last << " on " << output << "; the program said:\n"
        << saver->Said();
    EXPECT_TRUE(saver->Running()) << "it ended; it said:\n" << saver->Said();
}

void SaverOnSway::ExpectEndsWith(int code) {
    const auto exitCode = saver->WaitForExitCode(PATIENCE);
    // The ASSERT returns from this method, so the code is compared only when the program ended by
    // itself with an exit code.
    ASSERT_TRUE(exitCode.has_value())
        << "it did not end by itself within " << PATIENCE.count() << " s; it said:\n"
        << saver->Said();
    EXPECT_EQ(*exitCode, code) << saver->Said();
}
