// zephirol-wayland run by a test: on a compositor's socket, with its trace on (one event a line on
// standard error: `layout OUTPUT WIDTH HEIGHT SCALE SEED`, `frame OUTPUT N`, `gone OUTPUT`,
// `span OUTPUT X,Y,W,H ...` when --span forms its world over the outputs or forms it anew,
// `surface OUTPUT KIND` when a surface is made, `decoration window server|client|none` when the
// window is first configured, `seat NAME` as each seat names itself, `idle SOURCE` for the source
// of the desktop's idleness, `saver shown` and `saver hidden` with --idle, `lock locked|unlocked`,
// `keyboard OUTPUT SEAT` and `pointer OUTPUT SEAT` when the compositor gives one of them to a
// surface), and what the trace says read back in order. The program runs as whoever runs the tests
// (root in CI): a client of any user reaches the compositor through the socket's absolute path.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"

// An output's rectangle in the compositor's layout, logical pixels, as a span line gives it.
struct ATracedRect {
    std::string output;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One trace line, its fields split.
struct ATraceEvent {
    // layout, frame, areas, gone, surface, decoration, seat, keyboard, pointer, span
    std::string kind;
    std::string output; // a span line's first output
    int width = 0;      // layout: the buffer's physical pixels
    int height = 0;
    std::string scale; // layout: as written (1, 2, 1.5)
    std::string seed;  // layout
    // surface: overlay or background (layer-shell), fullscreen (the saver's stand-in window where
    // there is no layer-shell, or --window --fullscreen) or window
    std::string surfaceKind;
    std::string seat;       // keyboard, pointer: the seat whose device it is
    std::string decoration; // decoration: server, client or none
    long frame = 0;         // frame: its number since the layout
    // areas: shares of the buffer changed, damaged and drawn per frame since the last report
    double changed = 0;
    double damaged = 0;
    double drawn = 0;
    std::vector<ATracedRect> rects; // span: every output's rectangle, in the line's order
};

class ASaverProcess {
public:
    // Starts the program with `arguments` on the compositor at `socket`; `environment` adds to
    // the program's.
    ASaverProcess(const std::string& socket, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment = {});

    AChildProcess& Process() { return program; }
    bool Running() { return program.Running(); }
    // The trace so far, in order.
    const std::vector<ATraceEvent>& Trace();
    // The lines it wrote that are no trace.
    std::vector<std::string> Messages();
    std::string MessageText();
    // Layouts so far of `output`, in order.
    std::vector<ATraceEvent> Layouts(const std::string& output);
    // How many trace lines of `kind` name `word` (`saver shown`, `idle kde-idle`, `lock locked`).
    int Count(const std::string& kind, const std::string& word);
    // The kind of surface traced for `output` ("window" for --window), or empty.
    std::string SurfaceKind(const std::string& output);
    // Who draws the title bar of the window traced as `output` (server, client, none), or empty.
    std::string Decoration(const std::string& output);
    // The span lines so far, in order.
    std::vector<ATraceEvent> Spans();
    // The outputs laid out so far, in the order of their first layout.
    std::vector<std::string> LaidOutOutputs();
    // The highest frame number traced for `output` since its last layout; 0 when none.
    long LastFrame(const std::string& output);
    // Waits until `output` has a layout and its first frame has been traced; that layout.
    std::optional<ATraceEvent> WaitForFirstFrame(const std::string& output,
                                                 std::chrono::milliseconds deadline);
    // Waits until `output`'s latest layout is of `width` × `height` pixels and has drawn its first
    // frame; that layout.
    std::optional<ATraceEvent> WaitForLayoutOf(const std::string& output, int width, int height,
                                               std::chrono::milliseconds deadline);
    // Waits until `output` traces a frame numbered beyond `after` with no layout between; true
    // when it did.
    bool WaitForFrameAfter(const std::string& output, long after,
                           std::chrono::milliseconds deadline);
    // Waits until the compositor has given `device` ("keyboard" or "pointer") to the surface on
    // `output` ("window" for --window; empty for any); true when it did. Input sent before goes
    // elsewhere.
    bool WaitForFocus(const std::string& device, const std::string& output,
                      std::chrono::milliseconds deadline);
    // Waits until the program catches `signal` (it has set its handler), so that the signal sent
    // next is the program's to handle; true when it does.
    bool WaitForSignalCaught(int signal, std::chrono::milliseconds deadline);
    // Waits for the program to end; its exit code, or empty when it ran on or died of a signal.
    std::optional<int> WaitForExitCode(std::chrono::milliseconds deadline);
    // Everything it wrote, for a failure's message.
    std::string Said() const { return program.ErrorOutput(); }

private:
    // Reads what was written since the last call.
    void Catch();

    AChildProcess program;
    std::size_t readUpTo = 0;
    std::string partialLine;
    std::vector<ATraceEvent> trace;
    std::vector<std::string> messages;
};

// The program under test.
const char* WaylandProgram();
