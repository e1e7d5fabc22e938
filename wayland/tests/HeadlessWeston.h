// A headless weston for the on-screen tests: a compositor with xdg-shell and no layer-shell (as
// GNOME has), one output of a chosen size, drawn by its pixman renderer so that its screenshooter
// (offered with --debug) reads real pixels. It runs as whoever runs the tests, root included, with
// a runtime folder of its own, and leaves no process and no folder behind.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PixelCensus.h"
#include "wayland/tests/RuntimeDir.h"

class AHeadlessWeston {
public:
    AHeadlessWeston(int width, int height);
    // Stop().
    ~AHeadlessWeston();
    AHeadlessWeston(const AHeadlessWeston&) = delete;
    AHeadlessWeston& operator=(const AHeadlessWeston&) = delete;

    bool Ready() const { return ready; }
    std::string Socket() const { return socket; }
    std::string RuntimeDir() const { return runtimeDir; }
    std::string Log() const;
    // The whole screen's picture.
    std::optional<ACensus> Picture();
    // Ends weston (SIGTERM, then SIGKILL) and removes its runtime folder; true when nothing of
    // its run is left.
    bool Stop();

private:
    bool ready = false;
    std::string runtimeDir;
    std::string socket;
    std::unique_ptr<AChildProcess> weston;
};
