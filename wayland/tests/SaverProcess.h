// zephirol-wayland run by a test: on a compositor's socket, with its trace on (one event a line on
// standard error: `layout OUTPUT WIDTH HEIGHT SCALE SEED`, `frame OUTPUT N`, `gone OUTPUT`), and
// what the trace says read back in order. The program runs as whoever runs the tests (root in
// CI): a client of any user reaches the compositor through the socket's absolute path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"

// One trace line, its fields split.
struct ATraceEvent {
    std::string kind; // layout, frame, gone
    std::string output;
    int width = 0; // layout: the buffer's physical pixels
    int height = 0;
    std::string scale; // layout: as written (1, 2, 1.5)
    std::string seed;  // layout
    long frame = 0;    // frame: its number since the layout
};

class ASaverProcess {
public:
    // Starts the program with `arguments` on the compositor at `socket`; `environment` adds to
    // the program's.
    ASaverProcess(const std::string& socket, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment = {});

    AChildProcess& Process() { return program; }
    // The trace so far, in order; lines that are no trace are left out.
    std::vector<ATraceEvent> Trace() const;
    // What it said that is no trace line.
    std::string Messages() const;
    // Layouts so far of `output`, in order.
    std::vector<ATraceEvent> Layouts(const std::string& output) const;
    // The highest frame number traced for `output` since its last layout; 0 when none.
    long LastFrame(const std::string& output) const;
    // Waits until `output` has a layout and its first frame has been traced; the layout.
    std::optional<ATraceEvent> WaitForFirstFrame(const std::string& output,
                                                 std::chrono::milliseconds deadline);
    // Waits until `output` traces a frame numbered beyond `after` without a new layout; true
    // when it did.
    bool WaitForFrameAfter(const std::string& output, long after,
                           std::chrono::milliseconds deadline);
    // Waits for the program to end; its exit code, or empty when it ran on or was killed.
    std::optional<int> WaitForExitCode(std::chrono::milliseconds deadline);

private:
    AChildProcess program;
};

// The program under test.
const char* WaylandProgram();
