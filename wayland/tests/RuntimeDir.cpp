/*
 * Finds and ends what a compositor run leaves behind. Processes are found by the exact
 * XDG_RUNTIME_DIR entry in their /proc environment and ended by signals of rising force. The
 * runtime folder is removed once the wait for them is over. CompositorAnswers checks with one
 * Wayland round trip that a compositor is up.
 */
#include "wayland/tests/RuntimeDir.h"

#include <wayland-client-core.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::vector<pid_t> ProcessesOfRuntimeDir(const std::string& runtimeDir) {
    std::vector<pid_t> found;
    const std::string wanted = "XDG_RUNTIME_DIR=" + runtimeDir;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        // Only numeric /proc entries are processes; an environ that cannot be read yields no
        // lines, and that process is passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream file(entry.path() / "environ");
        std::string variable;
        while (std::getline(file, variable, '\0')) {
            // Whole entries are compared, so /run/a does not match a process of /run/ab.
            if (variable == wanted) {
                found.push_back(std::stoi(name));
                break;
            }
        }
    }
    return found;
}

bool EndCompositor(AChildProcess& compositor, const std::string& runtimeDir) {
    return EndCompositor(std::vector<AChildProcess*>{&compositor}, runtimeDir);
}

bool EndCompositor(const std::vector<AChildProcess*>& processes, const std::string& runtimeDir) {
    bool allEnded = true;
    for (AChildProcess* process : processes) {
        if (!process->Started()) {
            continue; // no process to end (and no process id to signal: -1 means all)
        }
        bool ended = process->WaitForExit(0ms).has_value();
        if (!ended) {
            process->Signal(SIGTERM);
            ended = process->WaitForExit(10s).has_value();
        }
        // A process that needed SIGKILL counts as not ended, even once it is gone.
        if (!ended) {
            process->Signal(SIGKILL);
            process->WaitForExit(5s);
        }
        allEnded = allEnded && ended;
    }
    const bool nothingLeft = WaitFor([&] { return ProcessesOfRuntimeDir(runtimeDir).empty(); }, 5s);
    std::error_code error;
    // The folder is removed even when processes remain, but the result is then false.
    fs::remove_all(runtimeDir, error);
    return allEnded && nothingLeft && !error && !fs::exists(runtimeDir);
}

bool CompositorAnswers(const std::string& socket) {
    wl_display* display = wl_display_connect(socket.c_str());
    if (display == nullptr) {
        return false;
    }
    // wl_display_roundtrip gives -1 when the connection fails before the compositor replies.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}
