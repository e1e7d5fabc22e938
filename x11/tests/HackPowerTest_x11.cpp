// The display mode on a virtual screen with the power services as mocks on a system bus of the
// test's own (linux/tests/PowerServices.h): on mains every frame; on battery no two frames closer
// than 33 ms and the balls at the same speed; on a low battery and in power-saver the window black,
// no frame drawn and the program asleep, until the supply changes back; --on-battery=full and
// rest; a run that starts in power-saver shows no frame at all; without any system bus it runs as
// on mains and says nothing. The frames are seen as the X server takes them: each put the program
// makes is a damage event (XDamage) with the server's time stamp.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linux/PowerRule.h"
#include "linux/tests/PowerServices.h"
#include "x11/tests/ScreenKit_x11.h"

namespace {

// An odd colour no ball shows: what the window holds before the hack draws on it.
constexpr unsigned long BACKGROUND = 0x2B4A6C;
// How much closer than the cap two frames may reach the server: on a busy machine the server may
// take one frame late and the next on time. Frames at the full rate come 13 ms apart on average,
// so many of them are closer than the cap less this.
constexpr double SLACK_MS = 15.0;
// Puts the server takes less than this apart belong to one frame (a frame is one put per area
// that changed, sent together; frames come 13 ms apart and more).
constexpr unsigned long SAME_FRAME_MS = 4;

// The frames that reach a window, seen by a connection of their own: each drawing request on the
// window is a damage event stamped with the server's time.
class AFrameRecorder {
public:
    explicit AFrameRecorder(Window window) : display(XOpenDisplay(nullptr)) {
        int errorBase = 0;
        if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
            return;
        }
        damage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
    }
    ~AFrameRecorder() {
        if (damage != 0) {
            XDamageDestroy(display, damage);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    AFrameRecorder(const AFrameRecorder&) = delete;
    AFrameRecorder& operator=(const AFrameRecorder&) = delete;

    bool Ready() const { return damage != 0; }

    // The puts' time stamps from the last call (or the start) to `span` from now.
    std::vector<unsigned long> Puts(std::chrono::milliseconds span) {
        std::vector<unsigned long> stamps;
        const auto end = AClock::now() + span;
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == eventBase + XDamageNotify) {
                    stamps.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).timestamp);
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - AClock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
        // Every put is reported, and a report asks for nothing: the server's sequence of them
        // is the order of its time stamps.
        std::sort(stamps.begin(), stamps.end());
        return stamps;
    }

    // Forgets what came so far: the next Puts starts now.
    void Skip() {
        XSync(display, False);
        Puts(0ms);
    }

private:
    Display* display;
    int eventBase = 0;
    Damage damage = 0;
};

// Puts grouped into frames: the time stamp of each frame's first put.
std::vector<unsigned long> Frames(const std::vector<unsigned long>& puts) {
    std::vector<unsigned long> frames;
    unsigned long last = 0;
    for (unsigned long stamp : puts) {
        if (frames.empty() || stamp - last > SAME_FRAME_MS) {
            frames.push_back(stamp);
        }
        last = stamp;
    }
    return frames;
}

struct AFrameFigures {
    int frames = 0;
    double perSecond = 0.0;
    long shortest = -1; // ms between two frames; -1 with fewer than two
    double mean = -1.0; // ms between two frames on average, by the server's clock
};

AFrameFigures FiguresOf(const std::vector<unsigned long>& frames, std::chrono::milliseconds span) {
    AFrameFigures figures;
    figures.frames = static_cast<int>(frames.size());
    figures.perSecond = 1000.0 * figures.frames / static_cast<double>(span.count());
    for (size_t i = 1; i < frames.size(); ++i) {
        const long gap = static_cast<long>(frames[i] - frames[i - 1]);
        figures.shortest = figures.shortest < 0 ? gap : std::min(figures.shortest, gap);
    }
    if (frames.size() > 1) {
        figures.mean = static_cast<double>(frames.back() - frames.front()) /
                       static_cast<double>(frames.size() - 1);
    }
    return figures;
}

enum APaceSeen {
    paFull,   // frames as on mains: many closer than the battery's cap
    paCapped, // none closer than the cap, and at most 30 a second
    paRest,   // the window black, no frame, the program asleep
};

const char* PaceName(APaceSeen pace) {
    return pace == paFull ? "full" : pace == paCapped ? "capped" : "rest";
}

// Where the ball is: the middle of the pixels that are not black; empty when none is.
struct APoint {
    double x;
    double y;
};
std::optional<APoint> BallCentre(const ACensus& census) {
    double x = 0;
    double y = 0;
    int count = 0;
    for (int row = 0; row < census.height; ++row) {
        for (int column = 0; column < census.width; ++column) {
            if (census.rgb[static_cast<size_t>(row) * census.width + column] != 0) {
                x += column;
                y += row;
                ++count;
            }
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return APoint{x / count, y / count};
}

class HackPower : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(services.Ready()) << services.Failure(); }

    // Starts the hack on a new window of its own with `arguments` and `environment` (besides the
    // window's); with `waitDrawn`, waits until the window shows balls all over.
    void Start(std::vector<std::string> arguments, bool waitDrawn = true,
               std::map<std::string, std::string> environment = {}) {
        window = screen.MakeWindow(WIDTH, HEIGHT, BACKGROUND);
        recorder = std::make_unique<AFrameRecorder>(window);
        ASSERT_TRUE(recorder->Ready()) << "the server has no DAMAGE extension";
        recorder->Skip(); // the whole window, which the server reports as damaged at first
        arguments.insert(arguments.end(), {"--window-id", HexId(window)});
        environment.emplace("XSCREENSAVER_WINDOW", "");
        environment.emplace("DBUS_SYSTEM_BUS_ADDRESS", services.Address());
        hack = std::make_unique<AChildProcess>(HackProgram(), arguments, environment);
        ASSERT_TRUE(hack->Started());
        if (waitDrawn) {
            ASSERT_TRUE(screen
                            .ReadUntil(
                                window,
                                [](const ACensus& c) {
                                    return c.CountRaw(BACKGROUND) == 0 && c.NotBlack() > 0;
                                },
                                10s)
                            .has_value())
                << "no balls over the whole window within 10 s: " << hack->ErrorOutput();
        }
    }

    void TearDown() override {
        if (hack && hack->Running()) {
            hack->Signal(SIGTERM);
            const auto status = hack->WaitForExit(2s);
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << hack->ErrorOutput();
        }
        if (window != 0) {
            XDestroyWindow(screen.Connection(), window);
            screen.Sync();
        }
    }

    // Checks that the hack paces its frames as `pace` says, once it has had time to hear of a
    // change; prints the figures.
    void ExpectPace(APaceSeen pace, const std::string& when) {
        SCOPED_TRACE(when + ": " + PaceName(pace));
        if (pace == paRest) {
            ExpectRest(when);
            return;
        }
        // The change reaches the hack within a few milliseconds; what it drew before is not
        // counted.
        std::this_thread::sleep_for(300ms);
        recorder->Skip();
        const auto span = 3000ms;
        const AFrameFigures f = FiguresOf(Frames(recorder->Puts(span)), span);
        std::printf("%s: %d frames in %lld ms (%.1f a second), %.1f ms apart on average, the "
                    "closest %ld ms\n",
                    when.c_str(), f.frames, static_cast<long long>(span.count()), f.perSecond,
                    f.mean, f.shortest);
        ASSERT_GT(f.frames, 2) << "it hardly draws";
        if (pace == paCapped) {
            EXPECT_GE(f.shortest, BATTERY_FRAME_INTERVAL_MS - SLACK_MS);
            // At most 30 a second: by the server's clock, whole milliseconds.
            EXPECT_GE(f.mean, BATTERY_FRAME_INTERVAL_MS - 1.0);
        } else {
            // Frames closer than the battery's cap allows: not capped. (How many there are is
            // the machine's, and a benchmark's figure.)
            EXPECT_LT(f.shortest, BATTERY_FRAME_INTERVAL_MS - SLACK_MS);
        }
    }

    // The window turns black, and then nothing is drawn and the program sleeps.
    void ExpectRest(const std::string& when) {
        const auto black = screen.ReadUntil(
            window, [](const ACensus& c) { return c.NotBlack() == 0; }, 10s);
        ASSERT_TRUE(black.has_value()) << "the window did not turn black within 10 s";
        // A quarter second in which it wakes at most once: it has finished what it was doing.
        bool settled = false;
        for (const auto end = AClock::now() + 10s; !settled && AClock::now() < end;) {
            const long before = hack->VoluntarySwitches();
            std::this_thread::sleep_for(250ms);
            settled = hack->VoluntarySwitches() - before <= 1;
        }
        ASSERT_TRUE(settled) << "it went on waking at rest";
        recorder->Skip();
        const long wakesBefore = hack->VoluntarySwitches();
        const auto span = 1500ms;
        const std::vector<unsigned long> puts = recorder->Puts(span);
        const long wakes = hack->VoluntarySwitches() - wakesBefore;
        std::printf("%s: %zu puts and %ld wakes in %lld ms at rest\n", when.c_str(), puts.size(),
                    wakes, static_cast<long long>(span.count()));
        EXPECT_EQ(puts.size(), 0u) << "frames drawn at rest";
        EXPECT_LE(wakes, 3) << "it must sleep at rest";
    }

    void BackToMains() {
        ASSERT_TRUE(services.SetOnBattery(false) && services.SetWarningLevel(1) &&
                    services.SetProfile(pwProfiles, "balanced"))
            << services.Failure();
    }

    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 300;
    APowerServices services;
    ATestScreen screen;
    Window window = 0;
    std::unique_ptr<AFrameRecorder> recorder;
    std::unique_ptr<AChildProcess> hack;
};

TEST_F(HackPower, PacesItsFramesAsTheSupplyAndTheChoiceSay) {
    struct ACase {
        const char* what;
        const char* choice; // --on-battery
        std::function<bool(APowerServices&)> change;
        APaceSeen pace;
    };
    const auto battery = [](APowerServices& s) { return s.SetOnBattery(true); };
    const auto low = [](APowerServices& s) { return s.SetOnBattery(true) && s.SetWarningLevel(4); };
    const auto saver = [](APowerServices& s) { return s.SetProfile(pwProfiles, "power-saver"); };
    const ACase cases[] = {
        {"on battery", "auto", battery, paCapped},
        {"on a low battery", "auto", low, paRest},
        {"in power-saver", "auto", saver, paRest},
        {"on battery, --on-battery=full", "full", battery, paFull},
        {"in power-saver, --on-battery=full", "full", saver, paFull},
        {"on battery, --on-battery=rest", "rest", battery, paRest},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        Start({"--on-battery", c.choice});
        if (HasFatalFailure()) {
            return;
        }
        ExpectPace(paFull, std::string(c.what) + ", on mains first");
        ASSERT_TRUE(c.change(services)) << services.Failure();
        ExpectPace(c.pace, c.what);
        BackToMains();
        ExpectPace(paFull, std::string(c.what) + ", back on mains");
        TearDown();
        window = 0;
        hack.reset();
    }
}

// Started in power-saver, it paints the window black and draws no frame before: it waits for
// the services' first answers before its first frame.
TEST_F(HackPower, ShowsNoFrameWhenItStartsInPowerSaver) {
    ASSERT_TRUE(services.SetProfile(pwProfiles, "power-saver")) << services.Failure();
    Start({}, false);
    ASSERT_TRUE(
        screen
            .ReadUntil(
                window,
                [](const ACensus& c) { return c.CountRaw(BACKGROUND) == 0 && c.NotBlack() == 0; },
                10s)
            .has_value())
        << "the window did not turn black within 10 s: " << hack->ErrorOutput();
    std::this_thread::sleep_for(300ms);
    // Every put since the start: the black fill alone.
    const std::vector<unsigned long> puts = recorder->Puts(0ms);
    std::printf("started in power-saver: %zu puts\n", puts.size());
    EXPECT_EQ(puts.size(), 1u) << "a frame came before the black";
    ExpectPace(paRest, "started in power-saver");
    EXPECT_EQ(hack->ErrorOutput(), "");
}

// The balls keep their speed on battery: the world moves by the time that passed, not by the
// frames shown. One ball, on its straight paths between the walls: its speed, from where it
// is seen over half a second, on mains and then on battery in the same run.
TEST_F(HackPower, KeepsTheBallsSpeedOnBattery) {
    Start({"--count", "1", "--speed", "2"});
    const auto speed = [&](const char* when) {
        std::vector<std::pair<double, APoint>> seen; // ms since the first, where
        const auto start = AClock::now();
        while (AClock::now() - start < 5s) {
            const double at =
                std::chrono::duration<double, std::milli>(AClock::now() - start).count();
            const auto census = screen.Read(window);
            if (census) {
                if (const auto centre = BallCentre(*census)) {
                    seen.emplace_back(at, *centre);
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        // Over half a second the ball may meet a wall and go less far: the faster quarter of
        // the spans tells its speed.
        std::vector<double> speeds;
        for (size_t i = 0, j = 0; i < seen.size(); ++i) {
            while (j < seen.size() && seen[j].first - seen[i].first < 500.0) {
                ++j;
            }
            if (j == seen.size()) {
                break;
            }
            const double dx = seen[j].second.x - seen[i].second.x;
            const double dy = seen[j].second.y - seen[i].second.y;
            speeds.push_back(1000.0 * std::hypot(dx, dy) / (seen[j].first - seen[i].first));
        }
        std::sort(speeds.begin(), speeds.end());
        const double typical = speeds.empty() ? 0.0 : speeds[speeds.size() * 3 / 4];
        std::printf("%s: the ball at %.1f pixels a second (%zu pictures)\n", when, typical,
                    seen.size());
        return typical;
    };
    const double onMains = speed("on mains");
    ASSERT_GT(onMains, 10.0) << "the ball does not move";
    ASSERT_TRUE(services.SetOnBattery(true)) << services.Failure();
    std::this_thread::sleep_for(300ms);
    const double onBattery = speed("on battery");
    RecordProperty("ball_speed_on_mains", static_cast<int>(onMains));
    RecordProperty("ball_speed_on_battery", static_cast<int>(onBattery));
    // A world moved once a frame would go at 13/33 of the speed.
    EXPECT_GT(onBattery, 0.75 * onMains);
    EXPECT_LT(onBattery, 1.33 * onMains);
}

// No system bus at all: as on mains, without a word.
TEST_F(HackPower, RunsAsOnMainsWithoutASystemBus) {
    Start({}, true, {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zephirol/bus"}});
    ASSERT_TRUE(services.SetOnBattery(true)) << services.Failure(); // on a bus it does not see
    ExpectPace(paFull, "without a system bus");
    EXPECT_EQ(hack->ErrorOutput(), "");
}

} // namespace
