// The saver on a headless sway with several outputs: each output shows moving balls of all four
// colours over the whole output, in a scene of its own; an output added during the run gets
// balls; one removed takes its scene and buffers with it; one made larger is laid out anew while
// the other keeps its scene; --output uses the one output it names; scale 2 gives buffers of the
// output's physical pixels, and a change of scale alone keeps the scene; a window says so when
// its output is not there, and takes the scale of the output it moved to when its own went.
#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <sstream>

#include "linux/tests/ProcessHoldings.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/SaverOnSway.h"

namespace {

using OutputsOnSway = SaverOnSway;

// How the program's shared-memory buffers show among its mappings (memfd_create's name).
constexpr const char* BUFFER_MAPPING = "/memfd:zephirol-wayland";

// Whether a line of `log` holds `pattern` (line by line: the log of a run is long).
bool AnyLine(const std::string& log, const std::regex& pattern) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, pattern)) {
            return true;
        }
    }
    return false;
}

// The requests on a wl_surface whose layer surface the compositor had closed, in libwayland's
// log: the first such line; empty when there is none, and a complaint when nothing was closed.
std::string RequestsAfterClosed(const std::string& log) {
    const std::regex made(
        R"(-> zwlr_layer_shell_v1@\d+\.get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), wl_surface@(\d+),)");
    const std::regex closed(R"(zwlr_layer_surface_v1@(\d+)\.closed\(\))");
    const std::regex request(R"(-> wl_surface@(\d+)\.(attach|commit|damage_buffer)\()");
    std::map<std::string, std::string> surfaceOf; // layer surface -> wl_surface
    std::set<std::string> gone;                   // wl_surfaces of closed layer surfaces
    bool anyClosed = false;
    std::istringstream lines(log);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, made)) {
            surfaceOf[match[1]] = match[2];
        } else if (std::regex_search(line, match, closed)) {
            gone.insert(surfaceOf[match[1]]);
            anyClosed = true;
        } else if (std::regex_search(line, match, request) && gone.count(match[1]) > 0) {
            return line;
        } else if (line.find("wl_surface@") != std::string::npos &&
                   line.find(".destroy()") != std::string::npos) {
            // A surface destroyed: its id may serve a new object from now on.
            std::smatch destroyed;
            if (std::regex_search(line, destroyed, std::regex(R"(wl_surface@(\d+)\.destroy)"))) {
                gone.erase(destroyed[1]);
            }
        }
    }
    return anyClosed ? "" : "(the log shows no layer surface closed)";
}

TEST_F(OutputsOnSway, EachOutputShowsMovingBallsOfAllFourColoursInASceneOfItsOwn) {
    struct ACase {
        const char* what;
        int width1, height1, width2, height2;
    };
    const ACase cases[] = {
        {"outputs of different sizes", 640, 480, 800, 600},
        {"outputs of the same size", 640, 480, 640, 480},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSway({{c.width1, c.height1}, {c.width2, c.height2}}));
            ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
            // Each output laid out once, at its own size, by its own seed.
            const auto first = saver->Layouts("HEADLESS-1");
            const auto second = saver->Layouts("HEADLESS-2");
            ASSERT_EQ(first.size(), 1u);
            ASSERT_EQ(second.size(), 1u);
            EXPECT_EQ(first[0].width, c.width1);
            EXPECT_EQ(first[0].height, c.height1);
            EXPECT_EQ(first[0].scale, "1");
            EXPECT_EQ(second[0].width, c.width2);
            EXPECT_EQ(second[0].height, c.height2);
            EXPECT_EQ(second[0].scale, "1");
            EXPECT_NE(first[0].seed, second[0].seed) << "both outputs show the same scene";

            for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
                SCOPED_TRACE(output);
                const auto picture = Balls(output);
                ASSERT_TRUE(picture.has_value());
                EXPECT_TRUE(Moving(output, *picture))
                    << "the balls on " << output << " stand still";
                KeepPicture(*picture, std::string("saver-") +
                                          (c.width1 == c.width2 ? "same" : "two") + "-sizes-" +
                                          output);
            }

            // The trace's tally of the frames: the damage sent and the pixels drawn take in at
            // least what changed, and none of them more than the whole buffer.
            ASSERT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", 60, 20s));
            const auto& trace = saver->Trace();
            const auto tally = std::find_if(trace.begin(), trace.end(), [](const ATraceEvent& e) {
                return e.kind == "areas" && e.output == "HEADLESS-1";
            });
            ASSERT_NE(tally, trace.end()) << "no areas were traced";
            EXPECT_GT(tally->changed, 0.0);
            EXPECT_GE(tally->damaged, tally->changed);
            EXPECT_GE(tally->drawn, tally->changed);
            EXPECT_LE(tally->damaged, 1.0);
            EXPECT_LE(tally->drawn, 1.0);
        }();
        StopAll();
    }
}

TEST_F(OutputsOnSway, AnOutputAddedDuringTheRunGetsMovingBalls) {
    ASSERT_TRUE(StartSway({{640, 480}}));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1"}));

    const auto added = sway->AddOutput(800, 600);
    ASSERT_TRUE(added.has_value()) << sway->Log();
    // sway makes an output at its own size first, then gives it the one asked for.
    ASSERT_TRUE(saver->WaitForLayoutOf(*added, 800, 600, 20s).has_value())
        << "no frame at 800 x 600 on the new output " << *added << "; it said:\n"
        << saver->Said();
    const auto picture = Balls(*added);
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(Moving(*added, *picture));
    KeepPicture(*picture, "saver-added-output");
    EXPECT_EQ(saver->Layouts("HEADLESS-1").size(), 1u) << "the first output was laid out anew";
}

TEST_F(OutputsOnSway, AnOutputRemovedTakesItsSceneAndItsBuffersAndTheOtherKeepsItsOwn) {
    ASSERT_TRUE(StartNestedSway(2, 480, 360));
    ASSERT_TRUE(StartSaver({}, {"WL-1", "WL-2"}, {{"WAYLAND_DEBUG", "client"}}));
    ASSERT_TRUE(Balls("WL-2").has_value());
    const double buffersBefore = MappingsNamed(saver->Process().Pid(), BUFFER_MAPPING);
    const long framesBefore = saver->LastFrame("WL-1");

    ASSERT_TRUE(sway->RemoveOutput("WL-2")) << sway->Log();
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const ATraceEvent& e : saver->Trace()) {
                if (e.kind == "gone" && e.output == "WL-2") {
                    return true;
                }
            }
            return false;
        },
        20s))
        << "the removed output's scene was not dropped; it said:\n"
        << saver->Said();
    // Nothing was drawn or committed on the surface the compositor closed.
    EXPECT_EQ(RequestsAfterClosed(saver->Said()), "");
    // The other output draws on in the scene it had.
    EXPECT_TRUE(saver->WaitForFrameAfter("WL-1", std::max(framesBefore, 1L), 20s))
        << "the other output's frames did not count on; it said:\n"
        << saver->Said();
    EXPECT_EQ(saver->Layouts("WL-1").size(), 1u) << "the other output was laid out anew";
    EXPECT_TRUE(Balls("WL-1").has_value());
    // The removed output's buffers went with it.
    const double buffersAfter = MappingsNamed(saver->Process().Pid(), BUFFER_MAPPING);
    EXPECT_GE(buffersBefore, 2);
    EXPECT_LT(buffersAfter, buffersBefore) << "the removed output's buffers are still mapped";

    // An output that comes later gets a scene of its own.
    const auto added = sway->AddOutput(480, 360);
    ASSERT_TRUE(added.has_value()) << sway->Log();
    ASSERT_TRUE(saver->WaitForFirstFrame(*added, 20s).has_value())
        << "no frame on the output added after one went; it said:\n"
        << saver->Said();
    EXPECT_TRUE(Balls(*added).has_value());
    EXPECT_TRUE(saver->Running());
}

TEST_F(OutputsOnSway, AnOutputMadeLargerIsLaidOutAnewAndTheOtherKeepsItsScene) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
    const long framesBefore = saver->LastFrame("HEADLESS-1");

    // Of another shape: a new scene (a size of the same shape keeps it, as a change of scale).
    ASSERT_TRUE(sway->Resize("HEADLESS-2", 1280, 600));
    // Laid out anew once the program has seen the new size.
    const auto layout = saver->WaitForLayoutOf("HEADLESS-2", 1280, 600, 20s);
    ASSERT_TRUE(layout.has_value())
        << "the larger output was not laid out anew at 1280 x 600; it said:\n"
        << saver->Said();
    EXPECT_NE(layout->seed, saver->Layouts("HEADLESS-2").front().seed)
        << "a new shape shows the old scene";
    const auto picture = Balls("HEADLESS-2");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 1280);
    KeepPicture(*picture, "saver-resized-output");

    // The other output keeps its scene: no new layout, and its frames count on from before.
    EXPECT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", std::max(framesBefore, 1L), 20s))
        << "the other output's frames did not count on; it said:\n"
        << saver->Said();
    EXPECT_EQ(saver->Layouts("HEADLESS-1").size(), 1u) << "the other output was laid out anew";
    EXPECT_TRUE(Balls("HEADLESS-1").has_value());
}

TEST_F(OutputsOnSway, OutputNamesTheOneOutputItUses) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    ASSERT_TRUE(StartSaver({"--output", "HEADLESS-2"}, {"HEADLESS-2"}));
    ASSERT_TRUE(Balls("HEADLESS-2").has_value());
    // An output added later is not named either.
    const auto added = sway->AddOutput(320, 240);
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(saver->WaitForFrameAfter("HEADLESS-2", saver->LastFrame("HEADLESS-2"), 20s));

    EXPECT_EQ(saver->LaidOutOutputs(), std::vector<std::string>{"HEADLESS-2"});
    for (const std::string& other : {std::string("HEADLESS-1"), *added}) {
        const auto picture = sway->Picture(other);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->CountRgb(desktop), picture->width * picture->height)
            << other << " shows more than the empty desktop";
    }
}

TEST_F(OutputsOnSway, ScaleTwoGivesBuffersOfThePhysicalSize) {
    // libwayland's own log shows the buffers the program makes and the scale it gives them:
    // buffers of the output's 800 x 600 pixels, never of its 400 x 300 logical ones, and the
    // surface told that they are of scale 2 (or shown at half their size through a viewport).
    const std::regex physical(R"(create_buffer\(new id wl_buffer@\d+, \d+, 800, 600, )");
    const std::regex logical(R"(create_buffer\(new id wl_buffer@\d+, \d+, 400, 300, )");
    const std::regex scaled(R"(set_buffer_scale\(2\)|set_destination\(400, 300\))");
    for (const bool duringTheRun : {false, true}) {
        SCOPED_TRACE(duringTheRun ? "scale 2 set during the run" : "scale 2 from the start");
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
            if (!duringTheRun) {
                ASSERT_TRUE(sway->Rescale("HEADLESS-2", 2));
            }
            ASSERT_TRUE(
                StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}, {{"WAYLAND_DEBUG", "client"}}));
            size_t since = 0; // where the log of the scaled output begins
            if (duringTheRun) {
                since = saver->Said().size();
                ASSERT_TRUE(sway->Rescale("HEADLESS-2", 2));
                ASSERT_TRUE(WaitFor([&] { return saver->Layouts("HEADLESS-2").size() >= 2; }, 20s))
                    << "the rescaled output was not laid out at its new scale";
            }
            const auto layout = saver->WaitForFirstFrame("HEADLESS-2", 20s);
            ASSERT_TRUE(layout.has_value());
            EXPECT_EQ(layout->width, 800) << "the buffer is not of the output's physical pixels";
            EXPECT_EQ(layout->height, 600);
            EXPECT_EQ(layout->scale, "2");
            // A change of scale alone shows the same scene: every layout keeps the first's seed.
            for (const ATraceEvent& later : saver->Layouts("HEADLESS-2")) {
                EXPECT_EQ(later.seed, saver->Layouts("HEADLESS-2").front().seed)
                    << "the scene was laid out anew at " << later.width << " x " << later.height;
            }
            EXPECT_EQ(saver->Layouts("HEADLESS-1").size(), 1u);
            EXPECT_EQ(saver->Layouts("HEADLESS-1").at(0).scale, "1");

            const auto picture = Balls("HEADLESS-2");
            ASSERT_TRUE(picture.has_value());
            EXPECT_EQ(picture->width, 800);
            KeepPicture(*picture, duringTheRun ? "saver-scale-2-during" : "saver-scale-2-start");

            const std::string log = saver->Said().substr(since);
            if (!duringTheRun) {
                // The same 800 x 600 buffers may serve on after a change of scale alone.
                EXPECT_TRUE(AnyLine(log, physical)) << "no buffer of 800 x 600 was made";
            }
            EXPECT_FALSE(AnyLine(log, logical)) << "a buffer of the logical size was made";
            EXPECT_TRUE(AnyLine(log, scaled)) << "the surface was not given scale 2";
        }();
        StopAll();
    }
}

TEST_F(OutputsOnSway, AWindowOnAnOutputThatIsNotThereSaysSo) {
    ASSERT_TRUE(StartSway({{640, 480}}));
    ASSERT_TRUE(StartSaver({"--window", "--output", "NOWHERE-9"}, {"window"}));
    const std::string said = saver->MessageText();
    EXPECT_NE(said.find("no output is named \"NOWHERE-9\""), std::string::npos) << said;
    EXPECT_NE(said.find("HEADLESS-1"), std::string::npos) << "the outputs there are are not named";
}

// A full-screen window whose output goes moves to another: laid out there at that output's
// scale, not at 1 for the output it no longer knows.
TEST_F(OutputsOnSway, AWindowWhoseOutputWentTakesTheScaleOfTheOneItIsOn) {
    ASSERT_TRUE(StartNestedSway(2, 480, 360));
    ASSERT_TRUE(sway->Rescale("WL-2", 2));
    ASSERT_TRUE(StartSaver({"--window", "--fullscreen", "--output", "WL-1"}, {"window"}));
    ASSERT_EQ(saver->Layouts("window").back().scale, "1");

    ASSERT_TRUE(sway->RemoveOutput("WL-1")) << sway->Log();
    // sway moves the window to the other output (and may give it that output's size later).
    ASSERT_TRUE(WaitFor([&] { return saver->Layouts("window").back().scale == "2"; }, 20s))
        << "the window was not laid out at the scale of the output it moved to; it said:\n"
        << saver->Said();
    EXPECT_TRUE(saver->WaitForFrameAfter("window", saver->LastFrame("window"), 20s));
    EXPECT_TRUE(saver->WaitForFrameAfter("window", saver->LastFrame("window"), 20s));
    EXPECT_EQ(saver->Layouts("window").back().scale, "2") << "it dropped to another scale";
}

} // namespace
