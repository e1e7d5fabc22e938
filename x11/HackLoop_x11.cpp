#include "x11/HackLoop_x11.h"

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "linux/BallPictures.h"
#include "linux/PowerRule.h"
#include "linux/PowerWatch.h"
#include "linux/StopSignals.h"
#include "scene/SceneBuilding.h"
#include "settings/SettingsReaders.h"
#include "x11/FrameSender_x11.h"
#include "x11/HackPacing.h"
#include "x11/HackWindow_x11.h"
#include "x11/MonitorParts.h"
#include "x11/MonitorScenes.h"
#include "x11/Monitors_x11.h"
#include "x11/XErrors_x11.h"

namespace {

// The longest the start waits for the power services' first answers (they come within a
// millisecond or two), so that a run that starts on a low battery does not show a frame first.
constexpr int FIRST_POWER_ANSWERS_MS = 250;

// The frame timing's 32-bit millisecond stamps, from a clock that never jumps.
std::uint32_t Milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zephirol: %s\n", message.c_str());
    return 1;
}

// A random ball count drawn as the scene's seed is: from the time and this process, so that the
// hacks a daemon starts together on several monitors draw counts of their own.
int DrawBallCountOfThisProcess() {
    return DrawRandomBallCountFromSeed(ProcessSceneSeed(0));
}

// The name of a visual's class, for the message that refuses it.
const char* VisualClassName(int visualClass) {
    switch (visualClass) {
    case StaticGray:
        return "StaticGray";
    case GrayScale:
        return "GrayScale";
    case StaticColor:
        return "StaticColor";
    case PseudoColor:
        return "PseudoColor";
    case TrueColor:
        return "TrueColor";
    case DirectColor:
        return "DirectColor";
    default:
        return "unknown";
    }
}

class AHackRun {
public:
    AHackRun(Display* display_, const AHackOptions& options_)
        : display(display_), options(options_), window(display_),
          scenes(options_.BallCount(DrawBallCountOfThisProcess), options_.speed, BallPicture,
                 options_.span) {}

    int Run(int stopSignals);

private:
    bool LayOut(std::string& error);
    // Where the window's monitors lie in it: one scene each when it spans several.
    std::vector<ASceneArea> MonitorParts();
    // Handles every event that has come; false when the run must end (status in `status`).
    bool HandleEvents(int& status);

    // First, so that its questions go out while the window is made.
    APowerWatch power;
    Display* display;
    const AHackOptions& options;
    AHackWindow window;
    AMonitorScenes scenes;
    std::unique_ptr<AFrameSender> sender;
    bool sizeChanged = false;
    bool blackDue = false; // at rest, the window must be painted black (again)
};

bool AHackRun::LayOut(std::string& error) {
    if (!sender->Resize(window.Width(), window.Height(), error)) {
        return false;
    }
    int stride = 0;
    std::uint32_t* memory = sender->FrameMemory(stride); // no copy where the formats agree
    scenes.Layout(window.Width(), window.Height(), MonitorParts(), ProcessSceneSeed, memory,
                  stride);
    return true;
}

std::vector<ASceneArea> AHackRun::MonitorParts() {
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, window.Id(), &attributes) ||
        !XTranslateCoordinates(display, window.Id(), attributes.root, 0, 0, &x, &y, &child)) {
        return {}; // one scene over the window
    }
    const AScreenRect onRoot{x, y, x + window.Width(), y + window.Height()};
    return MonitorPartsOfWindow(onRoot, ScreenMonitors(display, attributes.root));
}

bool AHackRun::HandleEvents(int& status) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (sender->HandleEvent(event)) {
            continue;
        }
        switch (window.Handle(event)) {
        case weResized:
            sizeChanged = true;
            break;
        case weExposed:
            scenes.ShowWhole();
            blackDue = true;
            break;
        case weShownChanged:
            if (window.Shown()) {
                scenes.ShowWhole(); // what it shows may be stale
                blackDue = true;
            }
            break;
        case weCloseAsked:
            status = 0;
            return false;
        case weDestroyed:
            status = Fail("the window was destroyed");
            return false;
        case weNothing:
            break;
        }
    }
    if (XWindowReportedMissing(window.Id())) {
        status = Fail("the window was destroyed");
        return false;
    }
    return true;
}

int AHackRun::Run(int stopSignals) {
    std::string error;
    if (!window.Open(options, error)) {
        return Fail(error);
    }
    // The frame's colours are written as pixel values: only a TrueColor visual shows them as
    // they are (a DirectColor one would look them up in its colour map).
    const int visualClass = window.WindowVisual()->c_class;
    if (visualClass != TrueColor) {
        return Fail("cannot draw on window " + window.IdText() + ": its visual is " +
                    VisualClassName(visualClass) + ", not TrueColor");
    }
    sender =
        std::make_unique<AFrameSender>(display, window.Id(), window.WindowVisual(), window.Depth());
    if (!LayOut(error)) {
        return Fail(error);
    }
    power.AwaitFirstAnswers(FIRST_POWER_ANSWERS_MS);
    AHackPacing pacing(Milliseconds());
    bool resting = false;
    for (;;) {
        int status = 0;
        if (!HandleEvents(status)) {
            return status;
        }
        if (StopSignalArrived() != 0) {
            return 0;
        }
        if (sizeChanged) {
            sizeChanged = false;
            if (!LayOut(error)) {
                return Fail(error);
            }
            blackDue = true;
        }
        const APowerPace pace = PowerPaceOf(power.State(), options.onBattery);
        if (pace.rest != resting) {
            resting = pace.rest;
            if (resting) {
                blackDue = true;
            } else {
                // The scene goes on from where it stopped, shown whole over the black.
                scenes.ShowWhole();
                pacing.Resume(Milliseconds());
            }
        }
        pacing.SetFrameIntervalCap(pace.frameIntervalCap);
        int wait = -1; // hidden, or at rest: nothing is due until an event says otherwise
        if (window.Shown() && resting) {
            if (blackDue) {
                blackDue = false;
                sender->ShowBlack(window.Width(), window.Height());
            }
        } else if (window.Shown()) {
            const std::uint32_t now = Milliseconds();
            const AHackPass pass = pacing.Take(now);
            for (int i = 0; i < pass.updates; ++i) {
                scenes.Update();
            }
            if (pass.draw) {
                sender->BeforeDrawing();
                sender->Send(scenes.Frame(), scenes.Draw());
            }
            if (pass.updates > 0 || pass.draw) {
                XFlush(display);
                continue; // events that came meanwhile go first
            }
            wait = static_cast<int>(pacing.Wait(now));
        }
        XFlush(display);
        if (XEventsQueued(display, QueuedAlready) > 0) {
            // Read into Xlib's queue during a synchronous call (a resize's XSync): the socket
            // would not wake the loop for them.
            continue;
        }
        const int powerWait = power.MaxWait();
        if (powerWait >= 0 && (wait < 0 || powerWait < wait)) {
            wait = powerWait;
        }
        pollfd sources[3] = {
            {ConnectionNumber(display), POLLIN, 0}, {stopSignals, POLLIN, 0}, power.PollEntry()};
        poll(sources, 3, wait);
        if (power.Due(sources[2])) {
            power.Process(); // the next pass takes the pace the readings make
        }
    }
}

} // namespace

int RunHack(const AHackOptions& options) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail(std::string("cannot open display \"") + XDisplayName(nullptr) + "\"");
    }
    InstallXErrorHandlers();
    const int stopSignals = CatchStopSignals();
    if (stopSignals < 0) {
        XCloseDisplay(display);
        return Fail("cannot catch the stop signals");
    }
    int status;
    {
        AHackRun run(display, options);
        status = run.Run(stopSignals);
    }
    XCloseDisplay(display);
    return status;
}
