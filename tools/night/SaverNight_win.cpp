// The Windows saver through a compressed night, full screen (on the monitors Wine is given:
// tools/monitors-run.sh): display changes, the display off and on, the session locked and
// unlocked, and a window passing over it, cycle after cycle, delivered as the platform delivers
// them; at the end of each cycle the night samples the saver's private memory, its heap in use
// (tools/night/RemoteHeap_win.h), its GDI and USER objects and its handles
// (e2e/ProcessHoldings_win.h says how under Wine).
//   SaverNight.exe [--seconds N] [--hour-seconds N] [--warm-up N] [--step N] [--csv FILE]
//                  [--expect-growth NAME,...] [--program PATH] [--balls N]
// PATH is another build of the saver (the built .scr by default), such as its copy with a
// planted leak (LeakingSaver.scr), which takes the night's simulated hour from
// ZEPHIROL_NIGHT_HOUR_SECONDS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/tests/DisplayStateNotice_win.h"
#include "e2e/ProcessHoldings_win.h"
#include "e2e/ScreenProbe_win.h"
#include "host/ScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"
#include "tools/night/NightRun.h"
#include "tools/night/RemoteHeap_win.h"

namespace {

constexpr DWORD MESSAGE_TIMEOUT_MS = 5000;
// How long the saver may take to show its window and to answer: on a machine loaded with other
// builds and tests, Wine's start alone has taken more than 20 s.
constexpr DWORD START_TIMEOUT_MS = 60000;
constexpr DWORD DISPLAY_OFF = 0;
constexpr DWORD DISPLAY_ON = 1;

// A display-state notification carries a pointer to its setting, which the platform writes
// into the receiver's memory: so does the night, once, for "off" and for "on".
struct ARemoteSettings {
    void* off = nullptr;
    void* on = nullptr;
};

bool WriteDisplaySettings(HANDLE process, ARemoteSettings& remote) {
    // The setting the saver registers where Wine reports itself as Windows 8 or later.
    const ADisplayStateSetting settings[2] = {
        ADisplayStateSetting(GUID_SESSION_DISPLAY_STATUS, DISPLAY_OFF),
        ADisplayStateSetting(GUID_SESSION_DISPLAY_STATUS, DISPLAY_ON)};
    auto* block = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, sizeof settings,
                                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    SIZE_T written = 0;
    if (block == nullptr ||
        !WriteProcessMemory(process, block, settings, sizeof settings, &written) ||
        written != sizeof settings) {
        return false;
    }
    remote.off = block;
    remote.on = block + sizeof settings[0];
    return true;
}

LRESULT CALLBACK PassingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ASaverNight : public ANightSubject {
public:
    ASaverNight(SaverProcess& process, HWND saverWindow) : saver(process), window(saverWindow) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PassingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "ZephirolNightPassingWindow";
        RegisterClassA(&wc);
        GetWindowRect(window, &screen);
    }

    bool Prepare(std::string& why) {
        if (!WriteDisplaySettings(saver.info.hProcess, settings)) {
            why = "could not write the display-state settings into the saver";
            return false;
        }
        if (!heap.Attach(saver.info.hProcess, SamplerPath(), why)) {
            return false;
        }
        // The night begins once the saver answers its messages: on a loaded machine its first
        // frames may keep it from them longer than a stimulus waits.
        if (!PumpUntil([this] { return Send(WM_NULL, 0, 0); }, START_TIMEOUT_MS)) {
            why = "the saver did not answer a message within 60 s";
            return false;
        }
        return true;
    }

    std::vector<ANightResource> Resources() const override {
        std::vector<ANightResource> r = reader.NightResources();
        r.push_back({"heap", gkBytes});
        return r;
    }

    std::vector<std::string> Stimuli() const override {
        return {"display change",   "display off",      "display on",
                "session locked",   "session unlocked", "a window shown over it",
                "the window moved", "the window gone"};
    }

    bool Stimulate(size_t index) override {
        switch (index) {
        case 0:
            return Send(WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
        case 1:
            return Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                        reinterpret_cast<LPARAM>(settings.off));
        case 2:
            return Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                        reinterpret_cast<LPARAM>(settings.on));
        case 3:
            return Send(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1);
        case 4:
            return Send(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
        case 5:
            // Over the primary's middle, without taking the activation, which would end the run.
            passing = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                      "ZephirolNightPassingWindow", "", WS_POPUP, 400, 300, 600,
                                      400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ShowWindow(passing, SW_SHOWNOACTIVATE);
            return passing != nullptr && saver.IsRunning();
        case 6:
            // Across to the far side of the run's window: on a second monitor, onto it.
            SetWindowPos(passing, HWND_TOPMOST, screen.right - 700, screen.bottom - 500, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
            return saver.IsRunning();
        default:
            DestroyWindow(passing);
            passing = nullptr;
            return saver.IsRunning();
        }
    }

    std::vector<double> Sample() override {
        if (!saver.IsRunning()) {
            return {};
        }
        std::vector<double> values =
            reader.NightSample(saver.info.hProcess, saver.info.dwProcessId);
        if (values.empty()) {
            return {};
        }
        // A reading that did not answer in time (a loaded machine) is left out, not a failure.
        double heapBytes = 0;
        values.push_back(heap.Read(heapBytes) ? heapBytes : NOT_SAMPLED);
        return values;
    }

    std::string HowCounted() const { return reader.HowCounted(); }

private:
    // The sampler library lies beside this program.
    static std::string SamplerPath() {
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        std::string folder(path, length);
        return folder.substr(0, folder.find_last_of('\\') + 1) + "heap_sampler.dll";
    }

    bool Send(UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                   MESSAGE_TIMEOUT_MS, &result) != 0;
    }

    SaverProcess& saver;
    HWND window;
    RECT screen{};
    HWND passing = nullptr;
    ARemoteSettings settings;
    AHoldingsReader reader;
    ARemoteHeap heap;
};

} // namespace

int main(int argc, char** argv) {
    ANightPlan plan;
    std::vector<std::string> rest;
    if (!ParseNightArguments(argc, argv, "SaverNight", plan, rest)) {
        return 2;
    }
    std::string program = ZEPHIROL_SCR_PATH;
    DWORD balls = 50;
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
        if (rest[i] == "--program") {
            program = rest[i + 1];
        } else if (rest[i] == "--balls") {
            balls = static_cast<DWORD>(std::atoi(rest[i + 1].c_str()));
        } else {
            std::printf("SaverNight: unknown argument %s\n", rest[i].c_str());
            return 2;
        }
    }
    if (rest.size() % 2 != 0) {
        std::printf("SaverNight: unknown argument %s\n", rest.back().c_str());
        return 2;
    }
    WriteSettingsDwords({{"Number", balls}, {"Speed", DEFAULT_SPEED}, {"RndNum", 0}});
    // The pointer rests on the primary, away from where the passing window goes.
    SetCursorPos(100, 100);
    // The pace of a leaking copy's planted leak (the saver itself reads no such thing).
    SetEnvironmentVariableA("ZEPHIROL_NIGHT_HOUR_SECONDS",
                            std::to_string(plan.rule.hourSeconds).c_str());
    SaverProcess saver;
    if (!StartProgram(program, "/s", saver)) {
        std::printf("night failed: could not start %s\n", program.c_str());
        return 1;
    }
    HWND window = WaitForWindow(saver, SAVER_WINDOW_CLASS, nullptr, START_TIMEOUT_MS);
    if (window == nullptr) {
        DWORD exitCode = 0;
        const bool ended = saver.WaitForExit(0, &exitCode);
        std::printf("night failed: no window of the saver's class within 60 s (%s %lu)\n",
                    ended ? "the program ended, exit code" : "the program still runs, id",
                    ended ? exitCode : saver.info.dwProcessId);
        return 1;
    }
    RECT all{};
    GetWindowRect(window, &all);
    std::printf("the Windows saver: %s, %lu balls, its window %ld,%ld-%ld,%ld on %d monitors\n",
                program.c_str(), balls, all.left, all.top, all.right, all.bottom,
                GetSystemMetrics(SM_CMONITORS));
    ASaverNight night(saver, window);
    std::printf("%s\n", night.HowCounted().c_str());
    std::string error;
    if (!night.Prepare(error)) {
        std::printf("night failed: %s\n", error.c_str());
        return 1;
    }
    ANightClock clock = SleepingNightClock();
    clock.wait = [](double seconds) { PumpFor(static_cast<DWORD>(seconds * 1000.0)); };
    const int status = RunNight(night, plan, clock, stdout);
    // Through all that the saver must still draw: its window changes from one moment to the next.
    const Capture before = CaptureScreen(all);
    const bool drawing =
        saver.IsRunning() &&
        PumpUntil([&] { return DifferentPixels(before, CaptureScreen(all)) > 100; }, 5000);
    std::printf("still drawing after the night: %s\n", drawing ? "yes" : "NO");

    SetForegroundWindow(window);
    SendKey(VK_SPACE);
    DWORD exitCode = 1234;
    const bool ended = saver.WaitForExit(10000, &exitCode);
    std::printf("ended on a key: %s, exit code %lu\n", ended ? "yes" : "NO", exitCode);
    return drawing && ended && exitCode == 0 ? status : 1;
}
