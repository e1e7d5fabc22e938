// The saver's scenes through a compressed night of changing monitors: the real saver class full
// screen in this process, on monitors of the night's own (under Wine the real monitors cannot
// change during a run), told of each change as the platform tells it (WM_DISPLAYCHANGE, the
// display off and on again). A monitor removed, one added above, the primary resized, and back
// to the start while the display is off: scenes are dropped, made and remade, back buffers and
// canvases with them, cycle after cycle, the frames running between the changes. At the end of
// each cycle the night samples this process's private memory, its heap in use (which moves with
// neither the pages the allocator keeps nor the buffers outside the heaps, so a small leak shows
// in a short night), its GDI and USER objects and its handles.
//   LayoutNight.exe [--seconds N] [--hour-seconds N] [--warm-up N] [--step N] [--csv FILE]
//                   [--expect-growth NAME,...] [--plant-leak]
// --plant-leak is the night's self-test: this process then leaks at the night's limit
// (tools/night/tests/PlantedLeak_win.h), which the night must catch.
#include <windows.h>

#include <cstdio>
#include <string>

#include "e2e/ProcessHoldings_win.h"
#include "host/tests/DisplayStateNotice_win.h"
#include "host/tests/FakeDisplay_win.h"
#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"
#include "tools/night/HeapInUse_win.h"
#include "tools/night/NightRun.h"
#include "tools/night/tests/PlantedLeak_win.h"

namespace {

AMonitor Monitor(int left, int top, int right, int bottom, bool primary = false) {
    return {{left, top, right, bottom}, primary};
}

constexpr unsigned SCENE_SEED = 20261217;

// The night's monitors: where each cycle starts, and what it changes to.
const std::vector<AMonitor> START{Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 3200, 1024)};
const std::vector<AMonitor> SECONDARY_REMOVED{Monitor(0, 0, 1920, 1080, true)};
const std::vector<AMonitor> ADDED_ABOVE{Monitor(0, 0, 1920, 1080, true),
                                        Monitor(1920, 0, 3200, 1024), Monitor(0, -768, 1024, 0)};
const std::vector<AMonitor> PRIMARY_RESIZED{Monitor(0, 0, 1280, 720, true),
                                            Monitor(1920, 0, 3200, 1024)};

// The setting the saver registered (none registered: one it will not take, and the night's check
// that it pauses says so).
void SendSaverDisplayState(const AScrSaver& saver, DWORD state) {
    const GUID* registered = saver.sessionWatch.displaySetting;
    SendDisplayState(saver.hWnd, registered != nullptr ? *registered : GUID{}, state);
}

class ALayoutNight : public ANightSubject {
public:
    ALayoutNight() : fake({ModeRecord(1920, 1080, 32, 60)}) { fake.monitorList = START; }

    bool Start() {
        saver = std::make_unique<ABallsScrSaver>(GetModuleHandleA(nullptr), nullptr, rmFullScreen);
        theSaver = saver.get();
        saver->display = fake.Facts();
        // One seed for every scene: a monitor made again gets the same balls, and so the same
        // sprites, as before, so that what the heap holds at the end of a cycle is the same
        // from cycle to cycle and a small leak stands out.
        saver->sceneSeed = [](unsigned) { return SCENE_SEED; };
        return saver->Run() == 0;
    }

    void Stop() {
        HWND window = saver->hWnd;
        saver->Close();
        theSaver = nullptr;
        if (window != nullptr) {
            DestroyWindow(window);
        }
        saver.reset();
    }

    // Frames for `seconds`, as the saver's loop runs them, with the messages between them.
    void Frames(double seconds) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(seconds * 1000.0);
        do {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (saver->running) {
                saver->Update();
                saver->Draw();
            }
            Sleep(13);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
    }

    std::vector<ANightResource> Resources() const override {
        std::vector<ANightResource> r = reader.NightResources();
        r.push_back({"heap", gkBytes});
        return r;
    }

    std::vector<std::string> Stimuli() const override {
        return {"secondary removed", "monitor added above", "primary resized", "display off",
                "back to the start, display on"};
    }

    bool Stimulate(size_t index) override {
        const int changesBefore = saver->layoutChanges;
        switch (index) {
        case 0:
            Change(SECONDARY_REMOVED);
            break;
        case 1:
            Change(ADDED_ABOVE);
            break;
        case 2:
            Change(PRIMARY_RESIZED);
            break;
        case 3:
            SendSaverDisplayState(*saver, 0);
            return saver->running && saver->Paused();
        default:
            fake.monitorList = START;
            SendSaverDisplayState(*saver, 1);
            break;
        }
        // Each change is a new layout: the saver must have taken it.
        return saver->running && saver->layoutChanges == changesBefore + 1;
    }

    std::vector<double> Sample() override {
        if (!saver->running) {
            return {};
        }
        std::vector<double> values = reader.NightSample(GetCurrentProcess(), GetCurrentProcessId());
        double heapBytes = 0;
        if (values.empty() || !HeapInUse(heapBytes)) {
            return {};
        }
        values.push_back(heapBytes);
        return values;
    }

    std::string HowCounted() const { return reader.HowCounted(); }

private:
    void Change(const std::vector<AMonitor>& monitors) {
        fake.monitorList = monitors;
        SendMessageA(saver->hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    }

    AFakeDisplay fake;
    std::unique_ptr<ABallsScrSaver> saver;
    AHoldingsReader reader;
};

} // namespace

int main(int argc, char** argv) {
    ANightPlan plan;
    std::vector<std::string> rest;
    if (!ParseNightArguments(argc, argv, "LayoutNight", plan, rest)) {
        return 2;
    }
    const bool plantLeak = rest.size() == 1 && rest[0] == "--plant-leak";
    if (!rest.empty() && !plantLeak) {
        std::printf("LayoutNight: unknown argument %s\n", rest[0].c_str());
        return 2;
    }
    WriteSettingsDwords({{"Number", 50}, {"Speed", DEFAULT_SPEED}, {"RndNum", 0}});
    ALayoutNight night;
    if (!night.Start()) {
        std::printf("night failed: the saver did not start\n");
        return 1;
    }
    std::printf("the saver's scenes on monitors that change%s\n%s\n",
                plantLeak ? ", with a leak planted at the limit" : "", night.HowCounted().c_str());
    if (plantLeak && !StartPlantedLeak(plan.rule.hourSeconds)) {
        std::printf("night failed: the planted leak did not start\n");
        return 1;
    }
    ANightClock clock = SleepingNightClock();
    clock.wait = [&night](double seconds) { night.Frames(seconds); };
    const int status = RunNight(night, plan, clock, stdout);
    night.Stop();
    return status;
}
