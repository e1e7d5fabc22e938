/*
 * Runs sway as a child process for the tests and talks to it only through swaymsg, reading its
 * plain-text answers. Start writes a private runtime folder and configuration, launches sway with
 * a cleared environment (under setpriv as the test user when root), and sets `ready` once the
 * Wayland socket, the IPC socket and an answer are all there; queries, commands and pictures do
 * nothing while `ready` is false. Outputs() parses a fresh get_outputs on every call, and the
 * output setters poll it through WaitFor until sway reports the wanted state. A nested sway keeps
 * a pointer to its host and sizes or removes its outputs by commanding the host's windows, which
 * carry the output's name in their title. Stop releases the held keyboard, asks sway to exit, then
 * hands it to EndCompositor and clears `ready`.
 */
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
    // mkstemp fills in the XXXXXX and creates the file, so the name is unique and exists before
    // the shell writes to it.
    char name[] = "/tmp/zephirol-stdout-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        return std::nullopt;
    }
    close(fd);
    // The shell gets the file name as $0 and the command as "$@", then execs the command with its
    // standard output sent to that file; the command's arguments are never parsed by the shell.
    std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$@\" >\"$0\"", name};
    shell.insert(shell.end(), command.begin(), command.end());
    const int status = RunToEnd(shell, 30s, environment);
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    // The file is read and removed before the status is checked, so a failed command leaves no
    // file behind.
    std::remove(name);
    if (status != 0) {
        return std::nullopt;
    }
    return text.str();
}

} // namespace

AHeadlessSway::AHeadlessSway(int width, int height, const std::string& config) {
    Start({"WLR_BACKENDS=headless"}, "output HEADLESS-1 resolution " + std::to_string(width) + 'x' +
                                         std::to_string(height) + " position 0 0\n" + config);
}

AHeadlessSway::AHeadlessSway(AHeadlessSway& host, int outputs, int width, int height)
    : host(&host) {
    if (!host.Ready()) {
        return;
    }
    // The host runs as the same user: its socket is open to this sway.
    Start({"WLR_BACKENDS=wayland", "WAYLAND_DISPLAY=" + host.Socket(),
           "WLR_WL_OUTPUTS=" + std::to_string(outputs)},
          "");
    // wlroots' Wayland backend makes its outputs asynchronously; with `outputs` = 2, this waits
    // until sway lists exactly two before they are sized.
    ready = ready && WaitFor([&] { return static_cast<int>(Outputs().size()) == outputs; }, 10s);
    // Once `ready` is false, the loop runs over an empty list and sway is not queried again.
    for (const ASwayOutput& o : ready ? Outputs() : std::vector<ASwayOutput>{}) {
        ready = ready && FitNested(o.name, width, height);
    }
}

bool AHeadlessSway::FitNested(const std::string& name, int width, int height) {
    // The host's rule floats each window; a window that came before the rule took it keeps the
    // host's size, so the size is asked for again until the output has it.
    const auto fits = [&] {
        const auto o = Output(name);
        return o && o->width == width && o->height == height;
    };
    // Up to 10 resize commands, each followed by at most a second of waiting, so a window that
    // ignores the command costs about ten seconds.
    for (int attempt = 0; attempt < 10 && !fits(); ++attempt) {
        host->Command("[title=\"^wlroots - " + name + "$\"] resize set " + std::to_string(width) +
                      " " + std::to_string(height));
        WaitFor(fits, 1s);
    }
    return fits();
}

std::string AHeadlessSway::NestingConfig(int width, int height) {
    // Each output of a nested sway floats in a window of exactly its size, without a border, so
    // that adding or removing one leaves the others as they are.
    return "default_border none\ndefault_floating_border none\n"
           "for_window [app_id=\"wlroots\"] floating enable, border none, resize set " +
           std::to_string(width) + " " + std::to_string(height) + "\n";
}

void AHeadlessSway::Start(const std::vector<std::string>& environment, const std::string& lines) {
    // As root, the uid and gid come from TestUser and are used for chown and setpriv; without such
    // a user, Start returns with `ready` still false.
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
        // Lines from the caller come after `xwayland disable`, so they can add to the
        // configuration.
        file << "xwayland disable\n" << lines;
    }
    // sway runs as the test user, so that user must own the folder it writes its sockets into and
    // the config it reads.
    if (asRoot &&
        (chown(runtimeDir.c_str(), uid, gid) != 0 || chown(config.c_str(), uid, gid) != 0)) {
        return;
    }
    chmod(runtimeDir.c_str(), 0700);

    // env -i starts from an empty environment, so only these variables and the backend's reach
    // sway; WLR_LIBINPUT_NO_DEVICES lets wlroots start with no input device, and the pixman
    // renderer needs no GPU.
    std::vector<std::string> command{"/usr/bin/env",       "-i",
                                     "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir,
                                     "PATH=/usr/bin:/bin", "WLR_LIBINPUT_NO_DEVICES=1",
                                     "WLR_RENDERER=pixman"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {SWAY, "-c", config.string()});
    command = AsSwayUser(command);
    sway = std::make_unique<AChildProcess>(
        command[0], std::vector<std::string>{command.begin() + 1, command.end()});
    if (!sway->Started()) {
        return;
    }
    // Up once both sockets are there and sway answers on its own.
    ready = WaitFor(
        [&] {
            if (!sway->Running()) {
                // A sway that died ends the wait at once; the Running check after the wait then
                // leaves `ready` false.
                return true;
            }
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(runtimeDir, error)) {
                const std::string name = entry.path().filename();
                // wlroots places a lock file such as wayland-1.lock next to its socket wayland-1;
                // only the socket itself is kept.
                if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") {
                    socket = entry.path();
                }
            }
            const auto ipc = IpcSocket();
            if (socket.empty() || !ipc) {
                return false;
            }
            ipcSocket = *ipc;
            // A successful get_version shows that sway answers on its IPC socket, which existing
            // files alone do not show.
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
    // Without root the command is returned unchanged.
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
        // The first entry whose name starts with sway-ipc. is taken.
        if (name.rfind("sway-ipc.", 0) == 0) {
            return entry.path().string();
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> AHeadlessSway::ClientEnvironment() const {
    // DISPLAY is set empty so that a client started with this environment does not reach an X
    // server.
    return {{"WAYLAND_DISPLAY", socket}, {"DISPLAY", ""}};
}

bool AHeadlessSway::Command(const std::string& command) {
    if (!ready) {
        return false;
    }
    // -q keeps swaymsg quiet; only its exit status counts.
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
        // %63s leaves room in `name` for the terminator; the rest of the line is checked only for
        // the (focused) mark.
        if (std::sscanf(line.c_str(), "Output %63s", name) == 1) {
            outputs.push_back(ASwayOutput{name});
            outputs.back().focused = line.find("(focused)") != std::string::npos;
        } else if (outputs.empty()) {
            // Detail lines before the first Output line have no output to belong to and are
            // skipped.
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
    // When sway was not ready, gave no answer or listed no capabilities, the result is 0, so both
    // HasPointer and HasKeyboard are false.
    const auto at = text ? text->find("Capabilities:") : std::string::npos;
    return at == std::string::npos ? 0
                                   : std::atoi(text->c_str() + at + std::strlen("Capabilities:"));
}

bool AHeadlessSway::HasPointer() {
    // wl_seat's pointer bit; 3 has it.
    return (SeatCapabilities() & 1) != 0;
}

bool AHeadlessSway::HasKeyboard() {
    // wl_seat's keyboard bit; 3 has it too, 1 does not.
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
    // The wait stops early if wtype exits, and then the result is false because it must still be
    // running.
    return WaitFor([&] { return HasKeyboard() || !keyboardAtRest->Running(); }, 10s) &&
           keyboardAtRest->Running();
}

std::optional<std::string> AHeadlessSway::AddOutput(int width, int height) {
    // The outputs listed before the command, so the new one is the name that is not among them.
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
                    // Should several new names appear, the last one listed is taken.
                    added = o.name;
                }
            }
            return added.has_value();
        },
        10s);
    if (!added) {
        return std::nullopt;
    }
    // A nested output takes the size its window on the host is given.
    const bool sized = host != nullptr
                           ? WaitFor(
                                 [&] {
                                     const auto o = Output(*added);
                                     return o && o->width == width && o->height == height;
                                 },
                                 10s)
                           : Resize(*added, width, height);
    return sized ? added : std::nullopt;
}

bool AHeadlessSway::RemoveOutput(const std::string& name) {
    // wlroots titles an output's window "wlroots - NAME".
    return host != nullptr && host->Command("[title=\"^wlroots - " + name + "$\"] kill") &&
           WaitFor([&] { return !Output(name).has_value(); }, 10s);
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
    // %g gives 1.5 as "1.5" and 2 as "2".
    std::snprintf(text, sizeof text, "%g", scale);
    return Command("output " + name + " scale " + text) && WaitFor(
                                                               [&] {
                                                                   const auto o = Output(name);
                                                                   // The scale sway reports, parsed as a double, has to
                                                                   // equal `scale` exactly.
                                                                   return o && o->scale == scale;
                                                               },
                                                               10s);
}

bool AHeadlessSway::Place(const std::string& name, int x, int y) {
    return Command("output " + name + " position " + std::to_string(x) + " " + std::to_string(y)) &&
           WaitFor(
               [&] {
                   const auto o = Output(name);
                   return o && o->x == x && o->y == y;
               },
               10s);
}

std::optional<ACensus> AHeadlessSway::Picture(const std::string& name) {
    return Grim({"-o", name});
}

std::optional<ACensus> AHeadlessSway::PictureOfLayout(int x, int y, int width, int height,
                                                      double scale) {
    char geometry[64];
    // grim's geometry form: x = 0, y = 0, 1440 × 600 gives "0,0 1440x600".
    std::snprintf(geometry, sizeof geometry, "%d,%d %dx%d", x, y, width, height);
    char factor[32];
    std::snprintf(factor, sizeof factor, "%g", scale);
    return Grim({"-g", geometry, "-s", factor});
}

std::optional<ACensus> AHeadlessSway::Grim(const std::vector<std::string>& what) {
    if (!ready) {
        return std::nullopt;
    }
    // The picture is written into sway's runtime folder and removed once it has been read.
    const std::string file = runtimeDir + "/picture.ppm";
    std::vector<std::string> command{"/usr/bin/grim"};
    command.insert(command.end(), what.begin(), what.end());
    command.insert(command.end(), {"-t", "ppm", file});
    // grim runs as a Wayland client of this sway, with the client environment.
    if (RunToEnd(command, 30s, ClientEnvironment()) != 0) {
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
    // The held keyboard is dropped first, while sway is still there.
    keyboardAtRest.reset();
    // sway's own way out first.
    if (sway->Running() && ready) {
        RunToEnd({SWAYMSG, "-s", ipcSocket, "exit"}, 10s);
        sway->WaitForExit(10s);
    }
    // EndCompositor gets the process and the runtime folder, so that its result covers both.
    const bool clean = EndCompositor(*sway, runtimeDir);
    sway.reset();
    ready = false;
    return clean;
}
