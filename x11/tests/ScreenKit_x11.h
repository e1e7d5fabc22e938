// What the display mode's tests on a virtual screen share: the program started as the daemon
// starts it (arguments, environment, signals, its exit status and what it said), test windows,
// and the pixels of a window read back and sorted into the four ball colours.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/tests/ColourClass.h"

using namespace std::chrono_literals;
using AClock = std::chrono::steady_clock;

// Asks `condition` until it holds or `deadline` has passed, every few milliseconds; true when it
// held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

// A program run as a child process, its standard error kept in a file.
class AChildProcess {
public:
    // Starts `program` with `arguments`; `environment` adds to (or, with an empty value,
    // removes from) this process's environment.
    AChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment = {});
    // Ends the child (SIGKILL) if it still runs.
    ~AChildProcess();
    AChildProcess(const AChildProcess&) = delete;
    AChildProcess& operator=(const AChildProcess&) = delete;

    pid_t Pid() const { return pid; }
    bool Started() const { return pid > 0; }
    void Signal(int signal) const;
    // Waits up to `deadline` for the child to end; its wait status, or empty while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds deadline);
    bool Running();
    std::string ErrorOutput() const;
    // Context switches the child has made of its own accord (it slept, or waited).
    long VoluntarySwitches() const;
    // The lines of /proc/PID/maps.
    std::string MemoryMaps() const;

private:
    pid_t pid = -1;
    std::optional<int> status;
    std::string errorFile;
};

// The path of the display mode under test.
const char* HackProgram();

// A pixel census of a window's contents.
struct ACensus {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB, rows from the top
    std::vector<std::uint32_t> raw; // the server's pixel values

    int CountOf(ABallColour colour) const;
    int CountRaw(std::uint32_t pixel) const;
    int NotBlack() const;
    bool ShowsAllFourColours(int atLeast = 50) const;
    // Pixels that differ from another census of the same size.
    int DifferencesFrom(const ACensus& other) const;
};

// A connection to the test's display and the windows it makes.
class ATestScreen {
public:
    ATestScreen();
    ~ATestScreen();
    ATestScreen(const ATestScreen&) = delete;
    ATestScreen& operator=(const ATestScreen&) = delete;

    Display* Connection() const { return display; }
    // A mapped child of the root at (0, 0) with the given background pixel; on a visual of the
    // given depth (0: the default), when the server offers a true-colour one.
    Window MakeWindow(int width, int height, unsigned long background, int depth = 0);
    // The window's contents; empty when it cannot be read (gone, unmapped).
    std::optional<ACensus> Read(Window window);
    std::optional<ACensus> ReadUntil(Window window, const std::function<bool(const ACensus&)>& done,
                                     std::chrono::milliseconds deadline);
    // The first top-level window with this name, or 0.
    Window FindByName(const std::string& name);
    void Sync() { XSync(display, False); }

private:
    Display* display;
};

// A window id as the daemon writes it.
std::string HexId(unsigned long window);
