#include "wayland/tests/HeadlessSway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "linux/tests/TestUser.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/RuntimeDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SWAY = "/usr/bin/sway";
constexpr const char* SWAYMSG = "/usr/bin/swaymsg";

// Runs a command to its end and gives its standard output; empty when it failed.
std::optional<std::string> OutputOf(const std::vector<std::string>& command,
                                    const std::map<std::string, std::string>& environment = {}) {
    char name[] = "/tmp/zephirol-stdout-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        return std::nullopt;
    }
    close(fd);
    std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$@\" >\"$0\"", name};
    shell.insert(shell.end(), command.begin(), command.end());
    const int status = RunToEnd(shell, 30s, environment);
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(name);
    if (status != 0) {
        return std::nullopt;
    }
    return text.str();
}

} // namespace

AHeadlessSway::AHeadlessSway(int width, int height) {
    asRoot = geteuid() == 0;
    if (asRoot) {
        const auto user = TestUser();
        if (!user) {
            return;
        }
        uid = user->uid;
        gid = user->gid;
    }
    char folder[] = "/tmp/zephirol-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    runtimeDir = folder;
    const fs::path config = fs::path(runtimeDir) / "config";
    {
        std::ofstream file(config);
        file << "xwayland disable\n"
             << "output HEADLESS-1 resolution " << width << 'x' << height << " position 0 0\n";
    }
    if (asRoot &&
        (chown(runtimeDir.c_str(), uid, gid) != 0 || chown(config.c_str(), uid, gid) != 0)) {
        return;
    }
    chmod(runtimeDir.c_str(), 0700);

    const auto command =
        AsSwayUser({"/usr/bin/env", "-i", "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir,
                    "PATH=/usr/bin:/bin", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                    "WLR_RENDERER=pixman", SWAY, "-c", config.string()});
    sway = std::make_unique<AChildProcess>(
        command[0], std::vector<std::string>{command.begin() + 1, command.end()});
    if (!sway->Started()) {
        return;
    }
    // Up once both sockets are there and sway answers on its own.
    ready = WaitFor(
        [&] {
            if (!sway->Running()) {
                return true;
            }
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(runtimeDir, error)) {
                const std::string name = entry.path().filename();
                if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") {
                    socket = entry.path();
                }
            }
            const auto ipc = IpcSocket();
            if (socket.empty() || !ipc) {
                return false;
            }
            ipcSocket = *ipc;
            return OutputOf({SWAYMSG, "-s", ipcSocket, "-t", "get_version"}).has_value();
        },
        20s);
    ready = ready && sway->Running() && !socket.empty() && !ipcSocket.empty();
}

AHeadlessSway::~AHeadlessSway() {
    Stop();
}

std::string AHeadlessSway::Log() const {
    return sway ? sway->ErrorOutput() : "sway did not start";
}

std::vector<std::string> AHeadlessSway::AsSwayUser(const std::vector<std::string>& command) const {
    std::vector<std::string> full;
    if (asRoot) {
        // setpriv runs the command in its own place: the child's process id is sway's.
        full = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                "--regid=" + std::to_string(gid), "--clear-groups"};
    }
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

std::optional<std::string> AHeadlessSway::IpcSocket() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtimeDir, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind("sway-ipc.", 0) == 0) {
            return entry.path().string();
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> AHeadlessSway::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socket}, {"DISPLAY", ""}};
}

bool AHeadlessSway::Command(const std::string& command) {
    if (!ready) {
        return false;
    }
    return RunToEnd({SWAYMSG, "-q", "-s", ipcSocket, command}) == 0;
}

std::vector<ASwayOutput> AHeadlessSway::Outputs() {
    std::vector<ASwayOutput> outputs;
    if (!ready) {
        return outputs;
    }
    // The plain text form: "Output NAME ...", "  Current mode: WxH @ R Hz",
    // "  Position: X,Y", "  Scale factor: S".
    const auto text = OutputOf({SWAYMSG, "-p", "-s", ipcSocket, "-t", "get_outputs"});
    if (!text) {
        return outputs;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64];
        int a = 0, b = 0;
        double scale = 0;
        if (std::sscanf(line.c_str(), "Output %63s", name) == 1) {
            outputs.push_back(ASwayOutput{name});
            outputs.back().focused = line.find("(focused)") != std::string::npos;
        } else if (outputs.empty()) {
            continue;
        } else if (std::sscanf(line.c_str(), " Current mode: %dx%d", &a, &b) == 2) {
            outputs.back().width = a;
            outputs.back().height = b;
        } else if (std::sscanf(line.c_str(), " Position: %d,%d", &a, &b) == 2) {
            outputs.back().x = a;
            outputs.back().y = b;
        } else if (std::sscanf(line.c_str(), " Scale factor: %lf", &scale) == 1) {
            outputs.back().scale = scale;
        }
    }
    return outputs;
}

std::optional<ASwayOutput> AHeadlessSway::Output(const std::string& name) {
    for (const ASwayOutput& o : Outputs()) {
        if (o.name == name) {
            return o;
        }
    }
    return std::nullopt;
}

std::string AHeadlessSway::FocusedOutput() {
    for (const ASwayOutput& o : Outputs()) {
        if (o.focused) {
            return o.name;
        }
    }
    return "";
}

int AHeadlessSway::SeatCapabilities() {
    // "Seat: seat0", "  Capabilities: N": a bit mask of wl_seat's.
    const auto text =
        ready ? OutputOf({SWAYMSG, "-p", "-s", ipcSocket, "-t", "get_seats"}) : std::nullopt;
    const auto at = text ? text->find("Capabilities:") : std::string::npos;
    return at == std::string::npos ? 0
                                   : std::atoi(text->c_str() + at + std::strlen("Capabilities:"));
}

bool AHeadlessSway::HasPointer() {
    return (SeatCapabilities() & 1) != 0;
}

bool AHeadlessSway::HasKeyboard() {
    return (SeatCapabilities() & 2) != 0;
}

bool AHeadlessSway::HoldKeyboard() {
    if (!ready) {
        return false;
    }
    if (!keyboardAtRest) {
        // wtype makes its keyboard, then sleeps ten minutes, longer than any test.
        keyboardAtRest = std::make_unique<AChildProcess>(
            "/usr/bin/wtype", std::vector<std::string>{"-s", "600000"}, ClientEnvironment());
    }
    return WaitFor([&] { return HasKeyboard() || !keyboardAtRest->Running(); }, 10s) &&
           keyboardAtRest->Running();
}

std::optional<std::string> AHeadlessSway::AddOutput(int width, int height) {
    const auto before = Outputs();
    if (!Command("create_output")) {
        return std::nullopt;
    }
    std::optional<std::string> added;
    WaitFor(
        [&] {
            for (const ASwayOutput& o : Outputs()) {
                bool known = false;
                for (const ASwayOutput& b : before) {
                    known = known || b.name == o.name;
                }
                if (!known) {
                    added = o.name;
                }
            }
            return added.has_value();
        },
        10s);
    if (!added || !Resize(*added, width, height)) {
        return std::nullopt;
    }
    return added;
}

bool AHeadlessSway::Resize(const std::string& name, int width, int height) {
    return Command("output " + name + " resolution " + std::to_string(width) + "x" +
                   std::to_string(height)) &&
           WaitFor(
               [&] {
                   const auto o = Output(name);
                   return o && o->width == width && o->height == height;
               },
               10s);
}

bool AHeadlessSway::Rescale(const std::string& name, double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return Command("output " + name + " scale " + text) && WaitFor(
                                                               [&] {
                                                                   const auto o = Output(name);
                                                                   return o && o->scale == scale;
                                                               },
                                                               10s);
}

std::optional<ACensus> AHeadlessSway::Picture(const std::string& name) {
    if (!ready) {
        return std::nullopt;
    }
    const std::string file = runtimeDir + "/picture.ppm";
    if (RunToEnd({"/usr/bin/grim", "-o", name, "-t", "ppm", file}, 30s, ClientEnvironment()) != 0) {
        return std::nullopt;
    }
    auto census = ReadPortablePixmap(file);
    std::remove(file.c_str());
    return census;
}

bool AHeadlessSway::TypeKey(const std::string& key) {
    return ready && RunToEnd({"/usr/bin/wtype", "-k", key}, 30s, ClientEnvironment()) == 0;
}

bool AHeadlessSway::Stop() {
    if (!sway) {
        return true;
    }
    keyboardAtRest.reset();
    // sway's own way out first.
    if (sway->Running() && ready) {
        RunToEnd({SWAYMSG, "-s", ipcSocket, "exit"}, 10s);
        sway->WaitForExit(10s);
    }
    const bool clean = EndCompositor(*sway, runtimeDir);
    sway.reset();
    ready = false;
    return clean;
}
