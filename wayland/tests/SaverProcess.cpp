#include "wayland/tests/SaverProcess.h"

#include <sys/wait.h>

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

std::optional<ATraceEvent> ParseTrace(const std::string& line) {
    std::istringstream words(line);
    ATraceEvent event;
    if (!(words >> event.kind >> event.output)) {
        return std::nullopt;
    }
    bool whole = false;
    if (event.kind == "layout") {
        whole =
            static_cast<bool>(words >> event.width >> event.height >> event.scale >> event.seed);
    } else if (event.kind == "frame") {
        whole = static_cast<bool>(words >> event.frame);
    } else if (event.kind == "gone") {
        whole = true;
    }
    std::string more;
    return whole && !(words >> more) ? std::optional<ATraceEvent>(event) : std::nullopt;
}

} // namespace

std::vector<ATraceEvent> ASaverProcess::Trace() const {
    std::vector<ATraceEvent> events;
    std::istringstream lines(program.ErrorOutput());
    std::string line;
    while (std::getline(lines, line)) {
        if (const auto event = ParseTrace(line)) {
            events.push_back(*event);
        }
    }
    return events;
}

std::string ASaverProcess::Messages() const {
    std::string messages;
    std::istringstream lines(program.ErrorOutput());
    std::string line;
    while (std::getline(lines, line)) {
        if (!ParseTrace(line)) {
            messages += line + "\n";
        }
    }
    return messages;
}

std::vector<ATraceEvent> ASaverProcess::Layouts(const std::string& output) const {
    std::vector<ATraceEvent> layouts;
    for (const ATraceEvent& e : Trace()) {
        if (e.kind == "layout" && e.output == output) {
            layouts.push_back(e);
        }
    }
    return layouts;
}

long ASaverProcess::LastFrame(const std::string& output) const {
    long last = 0;
    for (const ATraceEvent& e : Trace()) {
        if (e.output != output) {
            continue;
        }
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
    if (!WaitFor([&] { return LastFrame(output) >= 1 || !program.Running(); }, deadline) ||
        LastFrame(output) < 1) {
        return std::nullopt;
    }
    const auto layouts = Layouts(output);
    return layouts.empty() ? std::nullopt : std::optional<ATraceEvent>(layouts.back());
}

bool ASaverProcess::WaitForFrameAfter(const std::string& output, long after,
                                      std::chrono::milliseconds deadline) {
    return WaitFor([&] { return LastFrame(output) > after || !program.Running(); }, deadline) &&
           LastFrame(output) > after;
}

std::optional<int> ASaverProcess::WaitForExitCode(std::chrono::milliseconds deadline) {
    const auto status = program.WaitForExit(deadline);
    if (!status || !WIFEXITED(*status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(*status);
}

const char* WaylandProgram() {
    return ZEPHIROL_WAYLAND;
}
