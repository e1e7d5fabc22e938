// zephirol-wayland --span on a headless sway: one world over the outputs as sway lays them out.
// The trace's span line gives each output's rectangle as sway reports it, and every output's
// scene is laid out from the one seed at its own physical pixels and scale. A ball leaves one
// output and arrives on the other, drawn on both while it crosses, each output drawing only its
// own part (an output shows no ball that lies on another). Each output's picture is the world of
// the traced seed after the time that passed (moved once, however many outputs show it); on one
// output --span shows exactly the scene the program shows there without it. Moved, resized, added
// or removed outputs form the world anew and the outputs there are keep drawing all of it; resting
// outputs draw nothing and move nothing until the rest ends, and then the same world.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <utility>

#include "host/FrameTiming.h"
#include "linux/BallPictures.h"
#include "linux/PixelScene.h"
#include "linux/SpanWorld.h"
#include "linux/tests/PowerServices.h"
#include "scene/SceneBuilding.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/SaverOnSway.h"

namespace {

using SpanOnSway = SaverOnSway;

constexpr auto PATIENCE = 20s;

// The lit (not black) pixels of a picture inside `area`, and the box around them.
struct ALit {
    int count = 0;
    AScreenRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

    bool Any() const { return count > 0; }
};

ALit LitIn(const ACensus& picture, const AScreenRect& area) {
    ALit lit;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, picture.width); ++x) {
            if (picture.rgb[static_cast<std::size_t>(y) * picture.width + x] != 0) {
                ++lit.count;
                lit.box = {std::min(lit.box.left, x), std::min(lit.box.top, y),
                           std::max(lit.box.right, x + 1), std::max(lit.box.bottom, y + 1)};
            }
        }
    }
    return lit;
}

// The outputs' rectangles as sway reports them, written as a span line writes them, in order.
std::vector<std::string> SwayRects(AHeadlessSway& sway) {
    std::vector<std::string> rects;
    for (const ASwayOutput& o : sway.Outputs()) {
        rects.push_back(o.name + " " + std::to_string(o.x) + "," + std::to_string(o.y) + "," +
                        std::to_string(o.LogicalWidth()) + "," + std::to_string(o.LogicalHeight()));
    }
    std::sort(rects.begin(), rects.end());
    return rects;
}

// A span line's rectangles, in order.
std::vector<std::string> TracedRects(const ATraceEvent& span) {
    std::vector<std::string> rects;
    for (const ATracedRect& r : span.rects) {
        rects.push_back(r.output + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                        std::to_string(r.width) + "," + std::to_string(r.height));
    }
    std::sort(rects.begin(), rects.end());
    return rects;
}

// Waits until the latest span line lists the outputs as sway now lays them out; false, with a
// failure, when it does not.
bool SpanMatchesSway(ASaverProcess& saver, AHeadlessSway& sway) {
    const auto matches = [&] {
        const auto spans = saver.Spans();
        return !spans.empty() && TracedRects(spans.back()) == SwayRects(sway);
    };
    if (WaitFor(matches, PATIENCE)) {
        return true;
    }
    const auto spans = saver.Spans();
    std::string traced = spans.empty() ? "none" : "";
    for (const std::string& r :
         spans.empty() ? std::vector<std::string>{} : TracedRects(spans.back())) {
        traced += "[" + r + "] ";
    }
    std::string laid;
    for (const std::string& r : SwayRects(sway)) {
        laid += "[" + r + "] ";
    }
    ADD_FAILURE() << "the span traced is " << traced << "where sway lays out " << laid
                  << "; the program said:\n"
                  << saver.Said();
    return false;
}

// Where a ball is in a picture of the layout: on the first output alone, on the second alone,
// on both, or on neither.
enum ASide { sdNone, sdFirst, sdSecond, sdBoth };

// Two outputs of 640 x 480 logical pixels, the second beside the first and 80 lower: a seam at
// x = 640 from y = 80 to 480.
struct ATwoOutputs {
    static constexpr int SEAM = 640;
    static constexpr int DROP = 80;
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;
};

TEST_F(SpanOnSway, ABallLeavesOneOutputAndArrivesOnTheOtherDrawnOnBothAsItCrosses) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale == 1.0 ? "both at scale 1" : "the second output at scale 2");
        [&] {
            using L = ATwoOutputs;
            const int physical = static_cast<int>(scale);
            ASSERT_TRUE(
                StartSway({{L::WIDTH, L::HEIGHT}, {L::WIDTH * physical, L::HEIGHT * physical}}));
            if (scale != 1.0) {
                ASSERT_TRUE(sway->Rescale("HEADLESS-2", scale));
            }
            ASSERT_TRUE(sway->Place("HEADLESS-2", L::SEAM, L::DROP));
            // One ball: it starts on the first output, and only the one world brings it to the
            // second.
            ASSERT_TRUE(StartSaver({"--span", "--count", "1", "--speed", "20"},
                                   {"HEADLESS-1", "HEADLESS-2"}));
            ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
            EXPECT_EQ(
                TracedRects(saver->Spans().back()),
                (std::vector<std::string>{"HEADLESS-1 0,0,640,480", "HEADLESS-2 640,80,640,480"}));
            // One world, each output drawing it at its own physical pixels.
            const auto first = saver->Layouts("HEADLESS-1");
            const auto second = saver->Layouts("HEADLESS-2");
            ASSERT_FALSE(first.empty());
            ASSERT_FALSE(second.empty());
            EXPECT_EQ(first.back().width, L::WIDTH);
            EXPECT_EQ(first.back().scale, "1");
            EXPECT_EQ(second.back().width, L::WIDTH * physical);
            EXPECT_EQ(second.back().height, L::HEIGHT * physical);
            EXPECT_EQ(second.back().scale, scale == 1.0 ? "1" : "2");
            EXPECT_EQ(first.back().seed, second.back().seed) << "the outputs show two worlds";

            const AScreenRect onFirst{0, 0, L::SEAM, L::HEIGHT};
            const AScreenRect onSecond{L::SEAM, L::DROP, L::SEAM + L::WIDTH, L::DROP + L::HEIGHT};
            // A ball seen this far from the seam on both outputs at once is drawn twice: the
            // ball's diameter and a frame's travel at speed 20, and more.
            constexpr int FAR = 100;
            std::vector<ASide> sides;
            bool crossedOver = false; // from one output alone to the other alone
            bool straddled = false;   // drawn on both sides of the seam in the same rows
            int firstDiameter = 0;    // the ball's on each output's own picture, physical pixels
            int secondDiameter = 0;
            const auto deadline = AClock::now() + 60s;
            // A ball crosses the seam in a few frames, and a picture of the whole layout takes
            // long (under the sanitizers above all): once all else is seen, only a strip three
            // pixels either side of the seam is taken, many times as often.
            const auto straddles = [&](const ACensus& picture, int left) {
                const int bottom = picture.height;
                const ALit leftOfSeam = LitIn(picture, {left, 0, left + 3, bottom});
                const ALit rightOfSeam = LitIn(picture, {left + 3, 0, left + 6, bottom});
                return leftOfSeam.Any() && rightOfSeam.Any() &&
                       !Intersection({0, leftOfSeam.box.top, 1, leftOfSeam.box.bottom},
                                     {0, rightOfSeam.box.top, 1, rightOfSeam.box.bottom})
                            .IsEmpty();
            };
            while (AClock::now() < deadline &&
                   !(crossedOver && straddled && firstDiameter > 0 && secondDiameter > 0)) {
                if (crossedOver && firstDiameter > 0 && secondDiameter > 0) {
                    const auto strip =
                        sway->PictureOfLayout(L::SEAM - 3, L::DROP, 6, L::HEIGHT - L::DROP);
                    ASSERT_TRUE(strip.has_value());
                    if (straddles(*strip, 0)) {
                        KeepPicture(*strip, scale == 1.0 ? "span-crossing-strip"
                                                         : "span-crossing-strip-scale-2");
                        straddled = true;
                    }
                    continue;
                }
                const auto picture =
                    sway->PictureOfLayout(0, 0, L::SEAM + L::WIDTH, L::DROP + L::HEIGHT);
                ASSERT_TRUE(picture.has_value());
                const ALit a = LitIn(*picture, onFirst);
                const ALit b = LitIn(*picture, onSecond);
                ASSERT_FALSE(LitIn(*picture, {0, 0, L::SEAM - FAR, L::HEIGHT}).Any() &&
                             LitIn(*picture, {L::SEAM + FAR, L::DROP, L::SEAM + L::WIDTH,
                                              L::DROP + L::HEIGHT})
                                 .Any())
                    << "the one ball is drawn far from the seam on both outputs (picture: "
                    << KeepPicture(*picture, "span-drawn-twice") << ")";
                const ASide side = a.Any()   ? (b.Any() ? sdBoth : sdFirst)
                                   : b.Any() ? sdSecond
                                             : sdNone;
                if (side == sdFirst || side == sdSecond) {
                    for (auto earlier = sides.rbegin(); earlier != sides.rend(); ++earlier) {
                        if (*earlier == sdFirst || *earlier == sdSecond) {
                            crossedOver = crossedOver || *earlier != side;
                            break;
                        }
                    }
                }
                sides.push_back(side);
                // At the seam on both sides: the rows it covers there overlap, as one ball's.
                if (straddles(*picture, L::SEAM - 3)) {
                    if (!straddled) {
                        KeepPicture(*picture,
                                    scale == 1.0 ? "span-crossing" : "span-crossing-scale-2");
                    }
                    straddled = true;
                }
                // The ball's size on an output's own picture, where it lies wholly inside it.
                int& diameter = side == sdFirst ? firstDiameter : secondDiameter;
                if ((side == sdFirst || side == sdSecond) && diameter == 0) {
                    const auto own = sway->Picture(side == sdFirst ? "HEADLESS-1" : "HEADLESS-2");
                    ASSERT_TRUE(own.has_value());
                    const ALit ball = LitIn(*own, {0, 0, own->width, own->height});
                    if (ball.Any() && ball.box.left > 0 && ball.box.top > 0 &&
                        ball.box.right < own->width && ball.box.bottom < own->height) {
                        diameter = std::max(ball.box.Width(), ball.box.Height());
                    }
                }
            }
            std::printf("%zu pictures; the ball %d pixels across on the first output, %d on the "
                        "second\n",
                        sides.size(), firstDiameter, secondDiameter);
            EXPECT_TRUE(crossedOver) << "the ball never went from one output to the other in "
                                     << sides.size() << " pictures; the program said:\n"
                                     << saver->Said();
            EXPECT_TRUE(straddled) << "no picture shows the ball on both sides of the seam";
            // Each output draws the ball at its own scale.
            ASSERT_GT(firstDiameter, 0) << "the ball was never measured on the first output";
            ASSERT_GT(secondDiameter, 0) << "the ball was never measured on the second output";
            EXPECT_NEAR(secondDiameter, firstDiameter * scale, 2 + 0.05 * firstDiameter * scale);
            EXPECT_TRUE(saver->Running()) << saver->Said();
        }();
        StopAll();
    }
}

// The world time, a millisecond at a time, at which `scene` draws `picture` with the fewest pixels
// amiss, up to `bound` ms; `advance` moves the scene's world on by a millisecond. The time and
// the pixels amiss.
std::pair<long, int> BestFit(APixelScene& scene, const std::function<void()>& advance,
                             const ACensus& picture, long bound) {
    long best = -1;
    int fewest = INT_MAX;
    for (long ms = 0; ms <= bound; ++ms) {
        scene.Draw();
        int wrong = 0;
        for (int y = 0; y < picture.height && wrong < fewest; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                wrong += (scene.Frame().At(x, y) & 0xFFFFFFu) !=
                         picture.rgb[static_cast<std::size_t>(y) * picture.width + x];
            }
        }
        if (wrong < fewest) {
            fewest = wrong;
            best = ms;
        }
        advance();
    }
    return {best, fewest};
}

// What each output shows is the world built from the traced seed as it is after no more time
// than passed since the start, and not much less: the world moves by the time that passed once,
// however many outputs show it. On one output --span shows exactly the scene the program shows
// there without it (the process's first seed, the output's size, the same balls in the same
// places on the same paths); on two, each output shows its part of the one world. Each picture
// is matched against the scene built here, moved on a millisecond at a time, at the world time
// that fits it best.
TEST_F(SpanOnSway, EachOutputShowsTheWorldOfTheTracedSeedAfterTheTimeThatPassed) {
    struct ACase {
        const char* what;
        std::vector<AScreenRect> outputs; // in the layout, HEADLESS-1 first
        bool span;
    };
    const ACase cases[] = {
        {"one output without --span", {{0, 0, 640, 480}}, false},
        {"one output with --span", {{0, 0, 640, 480}}, true},
        {"two outputs with --span", {{0, 0, 640, 480}, {640, 80, 1280, 560}}, true},
    };
    // Slow balls: the world's time is told by where they are long after they first moved.
    constexpr int COUNT = 5;
    constexpr int SPEED = 1;
    constexpr auto WAIT = 2000ms;
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            std::vector<std::pair<int, int>> sizes;
            std::vector<std::string> names;
            for (const AScreenRect& o : c.outputs) {
                sizes.emplace_back(o.Width(), o.Height());
                names.push_back("HEADLESS-" + std::to_string(names.size() + 1));
            }
            ASSERT_TRUE(StartSway(sizes));
            for (std::size_t i = 1; i < c.outputs.size(); ++i) {
                ASSERT_TRUE(sway->Place(names[i], c.outputs[i].left, c.outputs[i].top));
            }
            std::vector<std::string> arguments{"--count", std::to_string(COUNT), "--speed",
                                               std::to_string(SPEED)};
            if (c.span) {
                arguments.push_back("--span");
            }
            const auto started = AClock::now();
            const unsigned from = static_cast<unsigned>(std::time(nullptr));
            ASSERT_TRUE(StartSaver(arguments, names));
            std::this_thread::sleep_for(WAIT);
            std::vector<ACensus> pictures;
            for (const std::string& name : names) {
                const auto picture = sway->Picture(name);
                ASSERT_TRUE(picture.has_value());
                ASSERT_GT(picture->NotBlack(), 0);
                pictures.push_back(*picture);
            }
            const auto taken = AClock::now();
            const unsigned to = static_cast<unsigned>(std::time(nullptr));

            // One seed for every output: the process's first, whichever way it shows.
            const std::string traced = saver->Layouts(names[0]).at(0).seed;
            const unsigned seed = static_cast<unsigned>(std::stoul(traced));
            bool firstSeed = false;
            for (unsigned second = from - 1; second <= to + 1; ++second) {
                firstSeed = firstSeed || seed == SceneSeed(second, saver->Process().Pid(), 0);
            }
            EXPECT_TRUE(firstSeed) << "seed " << seed << " is not the process's first";
            for (std::size_t i = 0; i < names.size(); ++i) {
                const auto layouts = saver->Layouts(names[i]);
                ASSERT_EQ(layouts.size(), 1u) << names[i];
                EXPECT_EQ(layouts[0].width, c.outputs[i].Width());
                EXPECT_EQ(layouts[0].height, c.outputs[i].Height());
                EXPECT_EQ(layouts[0].scale, "1");
                EXPECT_EQ(layouts[0].seed, traced) << names[i] << " shows another world";
            }
            if (c.span) {
                ASSERT_EQ(saver->Spans().size(), 1u);
                EXPECT_EQ(saver->Spans()[0].rects.size(), names.size());
                EXPECT_TRUE(SpanMatchesSway(*saver, *sway));
            } else {
                EXPECT_TRUE(saver->Spans().empty());
            }

            const long bound =
                std::chrono::duration_cast<std::chrono::milliseconds>(taken - started + 100ms)
                    .count();
            const double perMs = StepLength(SPEED) / UPDATE_INTERVAL_MS;
            for (std::size_t i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i]);
                // One output's reference is the scene of its own, --span or not.
                ASpanWorld world(COUNT, SPEED);
                APixelScene scene(COUNT, SPEED, BallPicture);
                std::function<void()> advance;
                if (c.outputs.size() == 1) {
                    scene.Layout(c.outputs[i].Width(), c.outputs[i].Height(), seed);
                    advance = [&] { scene.Advance(perMs); };
                } else {
                    world.Layout(c.outputs, c.outputs[0], seed);
                    scene.ShowPart(world, c.outputs[i], c.outputs[i].Width(),
                                   c.outputs[i].Height());
                    advance = [&] { world.Advance(perMs); };
                }
                const auto [best, amiss] = BestFit(scene, advance, pictures[i], bound);
                const int lit = pictures[i].NotBlack();
                std::printf("%s, %s: the scene of seed %u at %ld ms of world time, %ld ms after "
                            "the start; %d of %d lit pixels amiss\n",
                            c.what, names[i].c_str(), seed, best, bound - 100, amiss, lit);
                EXPECT_LE(amiss * 50, lit)
                    << "the picture is not the world of seed " << seed << " at any time up to "
                    << bound
                    << " ms (the picture: " << KeepPicture(pictures[i], "span-fit-" + names[i])
                    << ")";
                EXPECT_GE(best, WAIT.count() / 2) << "the world stood still";
            }
        }();
        StopAll();
    }
}

// Lit pixels on `output`, summed over a few pictures: how much of the world it draws.
long LitOver(AHeadlessSway& sway, const std::string& output, int pictures) {
    long lit = 0;
    for (int i = 0; i < pictures; ++i) {
        const auto picture = sway.Picture(output);
        lit += picture ? picture->NotBlack() : 0;
    }
    return lit;
}

// Waits until every output of `outputs` has drawn a frame of a layout after its `before`-th
// from the world's seed; false, with a failure, when one does not.
bool ShowsItsPartAnew(ASaverProcess& saver, const std::vector<std::string>& outputs,
                      const std::string& seed, std::size_t before) {
    for (const std::string& output : outputs) {
        const bool anew = WaitFor(
            [&] {
                const auto layouts = saver.Layouts(output);
                return layouts.size() > before && saver.LastFrame(output) >= 1;
            },
            PATIENCE);
        if (!anew) {
            ADD_FAILURE() << output << " did not show its part anew; the program said:\n"
                          << saver.Said();
            return false;
        }
        EXPECT_EQ(saver.Layouts(output).back().seed, seed) << output << " shows a new world";
    }
    return true;
}

TEST_F(SpanOnSway, AnOutputMovedResizedOrAddedFormsTheWorldAnewOverTheLayout) {
    ASSERT_TRUE(StartSway({{640, 480}, {640, 480}}));
    ASSERT_TRUE(sway->Place("HEADLESS-2", 640, 0));
    ASSERT_TRUE(StartSaver({"--span", "--count", "10"}, {"HEADLESS-1", "HEADLESS-2"}));
    ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
    const std::string seed = saver->Layouts("HEADLESS-1").back().seed;

    struct AStep {
        const char* what;
        std::function<bool()> change;
    };
    const AStep steps[] = {
        {"moved lower", [&] { return sway->Place("HEADLESS-2", 640, 200); }},
        {"resized", [&] { return sway->Resize("HEADLESS-2", 800, 600); }},
        {"moved to the left", [&] { return sway->Place("HEADLESS-2", -800, 100); }},
    };
    // Every ball is drawn on one output or the other (or on both while it crosses), wherever
    // the world placed it again.
    const auto litOnBoth = [&] {
        return LitOver(*sway, "HEADLESS-1", 3) + LitOver(*sway, "HEADLESS-2", 3);
    };
    for (const AStep& step : steps) {
        SCOPED_TRACE(step.what);
        const long before = litOnBoth();
        const std::size_t spans = saver->Spans().size();
        const std::size_t first = saver->Layouts("HEADLESS-1").size();
        const std::size_t second = saver->Layouts("HEADLESS-2").size();
        ASSERT_TRUE(step.change());
        ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
        EXPECT_GT(saver->Spans().size(), spans);
        ASSERT_TRUE(ShowsItsPartAnew(*saver, {"HEADLESS-1"}, seed, first));
        ASSERT_TRUE(ShowsItsPartAnew(*saver, {"HEADLESS-2"}, seed, second));
        const long after = litOnBoth();
        std::printf("%s: lit pixels %ld before, %ld after\n", step.what, before, after);
        EXPECT_GT(after * 5, before * 4) << "balls are missing";
        // And they move on.
        const auto still1 = sway->Picture("HEADLESS-1");
        const auto still2 = sway->Picture("HEADLESS-2");
        ASSERT_TRUE(still1.has_value() && still2.has_value());
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto now1 = sway->Picture("HEADLESS-1");
                const auto now2 = sway->Picture("HEADLESS-2");
                return (now1 && now1->DifferencesFrom(*still1) > 100) ||
                       (now2 && now2->DifferencesFrom(*still2) > 100);
            },
            PATIENCE))
            << "the balls stand still";
    }
    // The second output is 800 x 600 at its own size.
    EXPECT_EQ(saver->Layouts("HEADLESS-2").back().width, 800);

    const auto added = sway->AddOutput(320, 240);
    ASSERT_TRUE(added.has_value()) << sway->Log();
    ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
    EXPECT_EQ(saver->Spans().back().rects.size(), 3u);
    ASSERT_TRUE(ShowsItsPartAnew(*saver, {*added}, seed, 0));
    EXPECT_TRUE(saver->Running()) << saver->Said();
}

TEST_F(SpanOnSway, AnOutputRemovedHandsItsBallsToTheOutputsLeft) {
    ASSERT_TRUE(StartNestedSway(2, 480, 360));
    ASSERT_TRUE(StartSaver({"--span", "--count", "10"}, {"WL-1", "WL-2"}));
    ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
    EXPECT_EQ(saver->Spans().back().rects.size(), 2u);
    const std::string seed = saver->Layouts("WL-1").back().seed;
    // Every ball is drawn on one output or the other (or on both while it crosses).
    const long before = LitOver(*sway, "WL-1", 5) + LitOver(*sway, "WL-2", 5);
    const std::size_t layouts = saver->Layouts("WL-1").size();

    ASSERT_TRUE(sway->RemoveOutput("WL-2")) << sway->Log();
    ASSERT_TRUE(WaitFor([&] { return saver->Count("gone", "WL-2") == 1; }, PATIENCE))
        << saver->Said();
    ASSERT_TRUE(SpanMatchesSway(*saver, *sway));
    EXPECT_EQ(TracedRects(saver->Spans().back()).size(), 1u);
    ASSERT_TRUE(ShowsItsPartAnew(*saver, {"WL-1"}, seed, layouts));
    // The balls of the output that went are placed again on the one left, which so draws them
    // all.
    const long after = LitOver(*sway, "WL-1", 5);
    std::printf("lit pixels: %ld on both outputs before, %ld on the one left after\n", before,
                after);
    EXPECT_GT(after * 5, before * 4) << "the balls of the output that went are not drawn";
    EXPECT_TRUE(saver->Running()) << saver->Said();
}

// Resting outputs draw nothing and move no world; at the end of the rest every output draws the
// same world again, not a new one, from where it stopped: the world has moved by the time it
// was drawn, not by the time that passed.
TEST_F(SpanOnSway, RestingOutputsMoveNoWorldAndThenDrawItFromWhereItStopped) {
    APowerServices power;
    ASSERT_TRUE(power.Ready()) << power.Failure();
    const std::vector<AScreenRect> outputs = {{0, 0, 640, 480}, {640, 0, 1280, 480}};
    ASSERT_TRUE(StartSway({{640, 480}, {640, 480}}));
    ASSERT_TRUE(sway->Place("HEADLESS-2", 640, 0));
    const auto started = AClock::now();
    ASSERT_TRUE(StartSaver({"--span", "--count", "5", "--speed", "1"}, {"HEADLESS-1", "HEADLESS-2"},
                           power.Environment()));
    const std::string seed = saver->Layouts("HEADLESS-1").back().seed;

    ASSERT_TRUE(power.SetProfile(pwProfiles, "power-saver"));
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        ASSERT_TRUE(WaitFor([&] { return saver->Count("rest", output) == 1; }, PATIENCE))
            << saver->Said();
    }
    const auto resting = AClock::now(); // both rest by now
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        EXPECT_TRUE(CensusUntil([&] { return sway->Picture(output); },
                                [](const ACensus& c) { return c.NotBlack() == 0; }, PATIENCE)
                        .has_value())
            << output << " is not black at rest";
    }
    const auto frozen = saver->Trace().size();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(saver->Trace().size(), frozen) << "it traced frames while resting";

    const auto waking = AClock::now(); // both rest until after this
    ASSERT_TRUE(power.SetProfile(pwProfiles, "balanced"));
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        ASSERT_TRUE(WaitFor([&] { return saver->Count("awake", output) == 1; }, PATIENCE))
            << saver->Said();
        EXPECT_TRUE(saver->WaitForFrameAfter(output, saver->LastFrame(output), PATIENCE));
        EXPECT_EQ(saver->Layouts(output).size(), 1u) << output << " was laid out anew";
        EXPECT_EQ(saver->Layouts(output).back().seed, seed);
        EXPECT_GT(LitOver(*sway, output, 3), 0) << output << " shows no ball";
    }
    EXPECT_EQ(saver->Spans().size(), 1u) << "the world was formed anew";

    // The world's time in a picture: at most the time that passed less the rest.
    const auto picture = sway->Picture("HEADLESS-1");
    ASSERT_TRUE(picture.has_value());
    const auto taken = AClock::now();
    const auto ms = [](AClock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    const long bound = ms(taken - started) - ms(waking - resting) + 100;
    ASpanWorld world(5, 1);
    world.Layout(outputs, outputs[0], static_cast<unsigned>(std::stoul(seed)));
    APixelScene scene(5, 1, BallPicture);
    scene.ShowPart(world, outputs[0], 640, 480);
    const double perMs = StepLength(1) / UPDATE_INTERVAL_MS;
    const auto [best, amiss] = BestFit(
        scene, [&] { world.Advance(perMs); }, *picture, bound);
    std::printf("the world at %ld ms of world time, %ld ms after the start with a rest of at "
                "least %ld ms; %d of %d lit pixels amiss\n",
                best, ms(taken - started), ms(waking - resting), amiss, picture->NotBlack());
    EXPECT_LE(amiss * 50, picture->NotBlack())
        << "the picture is not the world at any time up to " << bound
        << " ms: it moved while it rested, or it is another (the picture: "
        << KeepPicture(*picture, "span-after-rest") << ")";
}

} // namespace
