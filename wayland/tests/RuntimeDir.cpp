#include "wayland/tests/RuntimeDir.h"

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
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream file(entry.path() / "environ");
        std::string variable;
        while (std::getline(file, variable, '\0')) {
            if (variable == wanted) {
                found.push_back(std::stoi(name));
                break;
            }
        }
    }
    return found;
}

bool EndCompositor(AChildProcess& compositor, const std::string& runtimeDir) {
    bool ended = compositor.WaitForExit(0ms).has_value();
    if (!ended) {
        compositor.Signal(SIGTERM);
        ended = compositor.WaitForExit(10s).has_value();
    }
    if (!ended) {
        compositor.Signal(SIGKILL);
        compositor.WaitForExit(5s);
    }
    const bool nothingLeft = WaitFor([&] { return ProcessesOfRuntimeDir(runtimeDir).empty(); }, 5s);
    std::error_code error;
    fs::remove_all(runtimeDir, error);
    return ended && nothingLeft && !error && !fs::exists(runtimeDir);
}
