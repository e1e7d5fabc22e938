// The Wayland display mode through a compressed night on a sway whose outputs are windows on a
// headless host sway (so that outputs can come and go): an output is added, rescaled to 2 and
// back, and removed, cycle after cycle, while the first output shows the saver throughout; at the
// end of each cycle the night samples the program's heap in use (the least through a dozen frames,
// from a sampler preloaded into it), its shared memory, its open descriptors, and the shared-memory
// buffers it has mapped. Its resident and anonymous memory are shown too, not judged: they move by
// more from one sample to the next than a night of minutes can tell a leak at the limit from.
//   wayland_night [--seconds N] [--hour-seconds N] [--warm-up N] [--step N] [--csv FILE]
//                 [--expect-growth NAME,...] [--preload LIBRARY]
// LIBRARY is preloaded into the program besides the sampler (the night's self-test preloads one
// that leaks).
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

#include "linux/tests/ProcessHoldings.h"
#include "tools/night/HeapInUse.h"
#include "tools/night/NightRun.h"
#include "wayland/tests/HeadlessSway.h"
#include "wayland/tests/SaverProcess.h"

namespace {

// Each output of the night, in logical pixels.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// How long a stimulus waits for sway and the program to answer it.
constexpr auto PATIENCE = 20s;
// How the program's shared-memory buffers show among its mappings (memfd_create's name).
constexpr const char* BUFFER_MAPPING = "/memfd:zephirol-wayland";

class AWaylandNight : public ANightSubject {
public:
    explicit AWaylandNight(const std::string& preload)
        : host(1280, 1024, AHeadlessSway::NestingConfig(WIDTH, HEIGHT)),
          sway(host, 1, WIDTH, HEIGHT), preload(preload) {}

    // Both compositors up, and the program drawing on the first output.
    bool Ready(std::string& why) {
        if (!host.Ready() || !sway.Ready()) {
            why = "sway did not start: " + host.Log() + sway.Log();
            return false;
        }
        // The heaviest scene the options allow.
        saver = std::make_unique<ASaverProcess>(
            sway.Socket(), std::vector<std::string>{"--count", "50"}, heap.Environment(preload));
        if (!saver->WaitForFirstFrame("WL-1", PATIENCE)) {
            why = "the program drew no frame within 20 s: " + saver->Said();
            return false;
        }
        return true;
    }

    std::vector<ANightResource> Resources() const override {
        return {{"heap in use", gkBytes},      {"resident", gkBytes, false},
                {"anonymous", gkBytes, false}, {"shared", gkBytes},
                {"descriptors", gkObjects},    {"buffers", gkObjects}};
    }

    std::vector<std::string> Stimuli() const override {
        return {"output added", "rescaled to 2", "rescaled to 1", "output removed"};
    }

    bool Stimulate(size_t index) override {
        bool done = false;
        switch (index) {
        case 0: {
            const auto name = sway.AddOutput(WIDTH, HEIGHT);
            added = name.value_or("");
            done = name && saver->WaitForLayoutOf(added, WIDTH, HEIGHT, PATIENCE);
            break;
        }
        case 1:
            done = sway.Rescale(added, 2) && LaidOutAtScale(added, "2");
            break;
        case 2:
            done = sway.Rescale(added, 1) && LaidOutAtScale(added, "1");
            break;
        default:
            done = sway.RemoveOutput(added) && WaitFor([&] { return Gone(added); }, PATIENCE);
            break;
        }
        if (!done) {
            std::printf("stimulus %zu on %s not answered; the program said:\n%s\n", index,
                        added.c_str(), saver->Said().c_str());
        }
        return done && saver->Running();
    }

    std::vector<double> Sample() override {
        if (!saver->Running()) {
            return {};
        }
        const pid_t pid = saver->Process().Pid();
        const double inUse = heap.LeastBytesWithin(HEAP_WINDOW);
        std::vector<double> values{inUse < 0 ? NOT_SAMPLED : inUse,
                                   StatusBytes(pid, "VmRSS"),
                                   StatusBytes(pid, "RssAnon"),
                                   StatusBytes(pid, "RssShmem"),
                                   OpenDescriptors(pid),
                                   MappingsNamed(pid, BUFFER_MAPPING)};
        for (const double v : values) {
            if (v < 0) {
                return {};
            }
        }
        return values;
    }

    // Whether the first output still gets frames after the night.
    bool StillDrawing() {
        return saver->WaitForFrameAfter("WL-1", saver->LastFrame("WL-1"), PATIENCE) &&
               saver->Layouts("WL-1").size() == 1;
    }

    void Stop() {
        saver->Process().Signal(SIGTERM);
        saver->Process().WaitForExit(5s);
        sway.Stop();
        host.Stop();
    }

private:
    // Waits until the program has laid `output` out at `scale` and drawn there. A nested output
    // keeps its physical size (its window's) at any scale.
    bool LaidOutAtScale(const std::string& output, const std::string& scale) {
        return WaitFor(
            [&] {
                const auto layouts = saver->Layouts(output);
                return !layouts.empty() && layouts.back().scale == scale &&
                       layouts.back().width == WIDTH && saver->LastFrame(output) >= 1;
            },
            PATIENCE);
    }

    // Whether the program has dropped `output`'s scene since it last laid it out.
    bool Gone(const std::string& output) {
        bool gone = false;
        for (const ATraceEvent& e : saver->Trace()) {
            if (e.output == output) {
                gone = e.kind == "gone" ? true : e.kind == "layout" ? false : gone;
            }
        }
        return gone;
    }

    AHeapInUse heap;
    AHeadlessSway host;
    AHeadlessSway sway;
    std::string preload;
    std::unique_ptr<ASaverProcess> saver;
    std::string added; // the output of this cycle
};

} // namespace

int main(int argc, char** argv) {
    ANightPlan plan;
    std::vector<std::string> rest;
    if (!ParseNightArguments(argc, argv, "wayland_night", plan, rest)) {
        return 2;
    }
    std::string preload;
    if (rest.size() == 2 && rest[0] == "--preload") {
        preload = rest[1];
    } else if (!rest.empty()) {
        std::printf("wayland_night: unknown argument %s\n", rest[0].c_str());
        return 2;
    }
    std::printf("the Wayland display mode: %s, 50 balls, outputs of %d x %d\n", WaylandProgram(),
                WIDTH, HEIGHT);
    if (!preload.empty()) {
        std::printf("preloaded into it: %s\n", preload.c_str());
    }
    AWaylandNight night(preload);
    std::string error;
    if (!night.Ready(error)) {
        std::printf("night failed: %s\n", error.c_str());
        night.Stop();
        return 1;
    }
    const int status = RunNight(night, plan, SleepingNightClock(), stdout);
    const bool drawing = night.StillDrawing();
    std::printf("still drawing on the first output after the night, in its first scene: %s\n",
                drawing ? "yes" : "NO");
    night.Stop();
    return drawing ? status : 1;
}
