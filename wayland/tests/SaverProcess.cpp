/*
 * Runs the program with its trace on and reads its standard error back as trace events. Catch
 * takes only the text written since the previous read and parses each complete line with
 * ParseTrace. A line that parses is filed as an event and any other as a message, while an
 * unfinished line waits in partialLine for its end. Every query goes through Trace() or
 * Messages(), which call Catch first, so each answer covers everything written so far. The WaitFor
 * methods poll such a query until it holds, the program ends or the deadline passes, and then
 * check it once more.
 */
#include "wayland/tests/SaverProcess.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

ASaverProcess::ASaverProcess(const std::string& socket, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment)
    : program(WaylandProgram(), arguments, [&] {
          std::map<std::string, std::string> env = environment;
          env.emplace("WAYLAND_DISPLAY", socket);
          env.emplace("ZEPHIROL_WAYLAND_TRACE", "1");
          env.emplace("DISPLAY", "");
          return env;
      }()) {}

namespace {

// Splits one line into an event; the result is empty when it is no whole trace line, and Catch
// then keeps the line as a message.
std::optional<ATraceEvent> ParseTrace(const std::string& line) {
    std::istringstream words(line);
    ATraceEvent event;
    // Every line needs a kind and a second word; for kinds such as seat, idle, lock or power, that
    // second word is the whole payload.
    if (!(words >> event.kind >> event.output)) {
        return std::nullopt;
    }
    bool whole = false;
    if (event.kind == "span") {
        // Output names, each followed by X,Y,W,H.
        std::string name = event.output;
        // Each pass takes an output name and its rectangle: `span A 0,0,640,480 B 640,0,800,600`
        // gives two rects. %n must reach the end of the word, so `0,0,640,480x` fails, as does a
        // name with no rectangle after it.
        do {
            ATracedRect r{name};
            std::string rect;
            int used = 0;
            whole = static_cast<bool>(words >> rect) &&
                    std::sscanf(rect.c_str(), "%d,%d,%d,%d%n", &r.x, &r.y, &r.width, &r.height,
                                &used) == 4 &&
                    static_cast<std::size_t>(used) == rect.size();
            event.rects.push_back(r);
        } while (whole && words >> name);
        return whole ? std::optional<ATraceEvent>(event) : std::nullopt;
    }
    if (event.kind == "layout") {
        whole =
            static_cast<bool>(words >> event.width >> event.height >> event.scale >> event.seed);
    } else if (event.kind == "frame") {
        whole = static_cast<bool>(words >> event.frame);
    } else if (event.kind == "areas") {
        whole = static_cast<bool>(words >> event.changed >> event.damaged >> event.drawn);
    } else if (event.kind == "surface") {
        whole = static_cast<bool>(words >> event.surfaceKind);
    } else if (event.kind == "keyboard" || event.kind == "pointer") {
        whole = static_cast<bool>(words >> event.seat);
    } else if (event.kind == "decoration") {
        whole = static_cast<bool>(words >> event.decoration);
    } else if (event.kind == "gone" || event.kind == "seat" || event.kind == "cursor" ||
               event.kind == "idle" || event.kind == "saver" || event.kind == "lock" ||
               event.kind == "session" || event.kind == "power" || event.kind == "rest" ||
               event.kind == "awake") {
        // These kinds carry only the second word; an unknown kind stays not whole, and its line
        // becomes a message.
        whole = true;
    }
    std::string more;
    // A line with words left over is no trace line either.
    return whole && !(words >> more) ? std::optional<ATraceEvent>(event) : std::nullopt;
}

} // namespace

void ASaverProcess::Catch() {
    const std::string text = program.ErrorOutputFrom(readUpTo);
    // readUpTo counts the bytes taken so far, so the next call asks only for what follows them.
    readUpTo += text.size();
    partialLine += text;
    std::size_t start = 0;
    // With `frame A 1\nfra` this files one frame event and keeps `fra` for the next call.
    for (std::size_t end; (end = partialLine.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = partialLine.substr(start, end - start);
        if (const auto event = ParseTrace(line)) {
            trace.push_back(*event);
        } else {
            messages.push_back(line);
        }
    }
    // Only the complete lines are dropped; the unfinished tail stays.
    partialLine.erase(0, start);
}

const std::vector<ATraceEvent>& ASaverProcess::Trace() {
    Catch();
    return trace;
}

std::vector<std::string> ASaverProcess::Messages() {
    Catch();
    return messages;
}

std::string ASaverProcess::MessageText() {
    std::string text;
    for (const std::string& line : Messages()) {
        text += line + "\n";
    }
    return text;
}

int ASaverProcess::Count(const std::string& kind, const std::string& word) {
    int n = 0;
    for (const ATraceEvent& event : Trace()) {
        // Count("lock", "locked") matches `lock locked`, whose second word is held in output.
        n += event.kind == kind && event.output == word;
    }
    return n;
}

std::string ASaverProcess::SurfaceKind(const std::string& output) {
    for (const ATraceEvent& event : Trace()) {
        // The first surface line for the output wins, not the latest; Decoration does the same.
        if (event.kind == "surface" && event.output == output) {
            return event.surfaceKind;
        }
    }
    return "";
}

std::string ASaverProcess::Decoration(const std::string& output) {
    for (const ATraceEvent& event : Trace()) {
        if (event.kind == "decoration" && event.output == output) {
            return event.decoration;
        }
    }
    return "";
}

std::vector<ATraceEvent> ASaverProcess::Layouts(const std::string& output) {
    std::vector<ATraceEvent> layouts;
    for (const ATraceEvent& e : Trace()) {
        if (e.kind == "layout" && e.output == output) {
            layouts.push_back(e);
        }
    }
    return layouts;
}

std::vector<ATraceEvent> ASaverProcess::Spans() {
    std::vector<ATraceEvent> spans;
    for (const ATraceEvent& e : Trace()) {
        if (e.kind == "span") {
            spans.push_back(e);
        }
    }
    return spans;
}

std::vector<std::string> ASaverProcess::LaidOutOutputs() {
    std::vector<std::string> outputs;
    for (const ATraceEvent& e : Trace()) {
        bool known = false;
        for (const std::string& o : outputs) {
            known = known || o == e.output;
        }
        // known is checked against the outputs of layout lines listed so far, so each output
        // appears once, at its first layout.
        if (e.kind == "layout" && !known) {
            outputs.push_back(e.output);
        }
    }
    return outputs;
}

long ASaverProcess::LastFrame(const std::string& output) {
    long last = 0;
    for (const ATraceEvent& e : Trace()) {
        if (e.output != output) {
            continue;
        }
        // A layout or gone line starts the count again: frames 5 and 9, then a layout, give 0
        // until a new frame is traced.
        if (e.kind == "layout" || e.kind == "gone") {
            last = 0;
        } else if (e.kind == "frame" && e.frame > last) {
            last = e.frame;
        }
    }
    return last;
}

std::optional<ATraceEvent> ASaverProcess::WaitForFirstFrame(const std::string& output,
                                                            std::chrono::milliseconds deadline) {
    // A program that ends stops the wait early, and the checks after it decide the result.
    WaitFor([&] { return LastFrame(output) >= 1 || !program.Running(); }, deadline);
    const auto layouts = Layouts(output);
    // Both a frame since the latest layout and some layout are needed, and the latest layout is
    // returned.
    if (LastFrame(output) < 1 || layouts.empty()) {
        return std::nullopt;
    }
    return layouts.back();
}

std::optional<ATraceEvent> ASaverProcess::WaitForLayoutOf(const std::string& output, int width,
                                                          int height,
                                                          std::chrono::milliseconds deadline) {
    const auto laidOut = [&] {
        const auto layouts = Layouts(output);
        // Only the latest layout counts, so an earlier layout of the asked size does not satisfy
        // the wait.
        return !layouts.empty() && layouts.back().width == width &&
               layouts.back().height == height && LastFrame(output) >= 1;
    };
    WaitFor([&] { return laidOut() || !program.Running(); }, deadline);
    return laidOut() ? std::optional<ATraceEvent>(Layouts(output).back()) : std::nullopt;
}

bool ASaverProcess::WaitForFrameAfter(const std::string& output, long after,
                                      std::chrono::milliseconds deadline) {
    WaitFor([&] { return LastFrame(output) > after || !program.Running(); }, deadline);
    // Because a layout resets LastFrame, a frame after a new layout must still be numbered beyond
    // `after`.
    return LastFrame(output) > after;
}

bool ASaverProcess::WaitForFocus(const std::string& device, const std::string& output,
                                 std::chrono::milliseconds deadline) {
    const auto focused = [&] {
        for (const ATraceEvent& e : Trace()) {
            // An empty output accepts a line of that device for any output.
            if (e.kind == device && (output.empty() || e.output == output)) {
                return true;
            }
        }
        return false;
    };
    WaitFor([&] { return focused() || !program.Running(); }, deadline);
    return focused();
}

bool ASaverProcess::WaitForSignalCaught(int signal, std::chrono::milliseconds deadline) {
    const auto caught = [&] {
        std::ifstream status("/proc/" + std::to_string(program.Pid()) + "/status");
        const std::string field = "SigCgt:";
        for (std::string line; std::getline(status, line);) {
            if (line.compare(0, field.size(), field) == 0) {
                // SigCgt is a hex mask with signal n at bit n − 1: SIGTERM, 15, is bit 14, 0x4000.
                const unsigned long long mask =
                    std::strtoull(line.c_str() + field.size(), nullptr, 16);
                return (mask >> (signal - 1) & 1) != 0;
            }
        }
        // When the status file cannot be read, as once the process is gone, the answer is false.
        return false;
    };
    WaitFor([&] { return caught() || !program.Running(); }, deadline);
    return caught();
}

std::optional<int> ASaverProcess::WaitForExitCode(std::chrono::milliseconds deadline) {
    const auto status = program.WaitForExit(deadline);
    // Empty when the deadline passes or a signal ended the program; otherwise the program's exit
    // status.
    if (!status || !WIFEXITED(*status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(*status);
}

const char* WaylandProgram() {
    return ZEPHIROL_WAYLAND;
}
