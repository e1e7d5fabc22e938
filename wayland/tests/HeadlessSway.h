// A headless sway for the on-screen tests: outputs of chosen sizes made, resized and rescaled
// during a run, their pictures taken (grim), keys typed (wtype). sway refuses root, so as root it
// runs as the tests' ordinary user; it always has a runtime folder of its own (mode 0700), no
// Xwayland, and leaves no process and no folder behind.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PixelCensus.h"
#include "wayland/tests/RuntimeDir.h"

// An output as sway reports it.
struct ASwayOutput {
    std::string name; // HEADLESS-1, ...
    int width = 0;    // the mode, in physical pixels
    int height = 0;
    double scale = 1.0;
    int x = 0; // where it lies in the layout, in logical pixels
    int y = 0;
    bool focused = false;

    int LogicalWidth() const { return static_cast<int>(width / scale + 0.5); }
    int LogicalHeight() const { return static_cast<int>(height / scale + 0.5); }
};

class AHeadlessSway {
public:
    // Starts sway with one output, HEADLESS-1, of this size, and waits until it answers.
    // `config` adds lines to its configuration.
    AHeadlessSway(int width, int height, const std::string& config = "");
    // Starts a sway whose outputs are windows on `host` (wlroots' Wayland backend), WL-1 to
    // WL-`outputs`, each `width` × `height`: unlike a headless output, such an output can be
    // removed during a run. `host` must outlive it and be made with NestingConfig(width, height).
    AHeadlessSway(AHeadlessSway& host, int outputs, int width, int height);
    // The host's configuration lines that give each nested output a window of its own size.
    static std::string NestingConfig(int width, int height);
    // Stop().
    ~AHeadlessSway();
    AHeadlessSway(const AHeadlessSway&) = delete;
    AHeadlessSway& operator=(const AHeadlessSway&) = delete;

    // Whether sway came up; when not, Log() says why.
    bool Ready() const { return ready; }
    // The Wayland socket's absolute path: a client of any user connects with WAYLAND_DISPLAY set
    // to it.
    std::string Socket() const { return socket; }
    std::string RuntimeDir() const { return runtimeDir; }
    pid_t Pid() const { return sway ? sway->Pid() : -1; }
    // What sway said on its standard error.
    std::string Log() const;

    // Runs a sway command (swaymsg); true when sway carried it out.
    bool Command(const std::string& command);
    std::vector<ASwayOutput> Outputs();
    std::optional<ASwayOutput> Output(const std::string& name);
    // The output that has the focus (the cursor moves it), or empty.
    std::string FocusedOutput();
    // Whether sway's seat has a pointer device.
    bool HasPointer();
    // Makes an output of this size (a nested sway's: of the size its host gives) and waits until
    // sway lists it; its name.
    std::optional<std::string> AddOutput(int width, int height);
    // Removes an output of a nested sway (its window on the host closes) and waits until sway
    // no longer lists it.
    bool RemoveOutput(const std::string& name);
    // Sets an output's mode or scale and waits until sway reports it.
    bool Resize(const std::string& name, int width, int height);
    bool Rescale(const std::string& name, double scale);
    // Moves an output to (x, y) in the layout, logical pixels, and waits until sway reports it
    // there.
    bool Place(const std::string& name, int x, int y);
    // The output's picture at its physical pixels.
    std::optional<ACensus> Picture(const std::string& name);
    // The picture of a rectangle of the layout, logical pixels, at `scale` pixels to a logical
    // one: each output's part of it as that output shows it (each taken at the output's own next
    // frame), black where no output is.
    std::optional<ACensus> PictureOfLayout(int x, int y, int width, int height, double scale = 1);
    // Whether sway's seat has a keyboard.
    bool HasKeyboard();
    // A headless sway has no keyboard: a key typed on a keyboard made for it alone (wtype) may
    // come before a client has taken the keyboard the seat just got, and be lost. This keeps a
    // keyboard at rest on the seat, as a real session has, until sway stops: typed keys then
    // reach a client that started after it. True once the seat has it.
    bool HoldKeyboard();
    // Types a key by its xkb name (Escape, q, space) on a virtual keyboard.
    bool TypeKey(const std::string& key);

    // Ends sway (`exit`, then signals), removes its runtime folder; true when sway has ended and
    // nothing of its run is left.
    bool Stop();

private:
    // Starts sway with `environment` (its backend) and `config`.
    void Start(const std::vector<std::string>& environment, const std::string& config);
    // Gives a nested output's window on the host this size; true once the output has it.
    bool FitNested(const std::string& name, int width, int height);
    std::vector<std::string> AsSwayUser(const std::vector<std::string>& command) const;
    std::map<std::string, std::string> ClientEnvironment() const;
    std::optional<std::string> IpcSocket() const;
    // A picture grim takes with these options.
    std::optional<ACensus> Grim(const std::vector<std::string>& what);

    bool ready = false;
    bool asRoot = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string runtimeDir;
    std::string socket;
    std::string ipcSocket;
    AHeadlessSway* host = nullptr; // a nested sway's
    // The seat's capabilities (wl_seat's bits), 0 when unknown.
    int SeatCapabilities();

    std::unique_ptr<AChildProcess> sway;
    std::unique_ptr<AChildProcess> keyboardAtRest;
};
