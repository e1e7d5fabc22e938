// A headless KWin for the on-screen tests: KDE's compositor (layer-shell, fractional scales) on
// its virtual backend with one output, Virtual-0, of a chosen logical size and scale, and a
// session bus of its own, on which it takes pictures of its screen. It composites with QPainter
// unless pictures are wanted: its screenshots need its OpenGL compositing, which here is Mesa's
// software rasteriser and costs most of a processor core while the program draws. It runs as
// whoever runs the tests, root included, with a runtime folder of its own, and leaves no process
// and no folder behind.
//
// Debian's /usr/bin/kwin_wayland carries a file capability (cap_sys_resource, with which it raises
// its limit of open files); where the capability cannot be granted, as in a container without it,
// executing that file fails ("Operation not permitted"). So the harness runs a copy of it, made in
// the runtime folder without the capability, under the same name: KWin's platform plugin refuses
// any program whose path does not end in kwin_wayland. The copy behaves the same wherever it runs,
// with or without the capability granted to the original.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PixelCensus.h"
#include "linux/tests/PrivateBus.h"
#include "wayland/tests/RuntimeDir.h"

class AHeadlessKwin {
public:
    // How KWin composites.
    enum ARenderer { krQPainter, krOpenGl };

    // Starts KWin with one output of `width` × `height` logical pixels at `scale` (its mode is
    // the size times the scale) and waits until a client can connect. Picture() needs krOpenGl.
    AHeadlessKwin(int width, int height, double scale = 1, ARenderer renderer = krQPainter);
    // Stop().
    ~AHeadlessKwin();
    AHeadlessKwin(const AHeadlessKwin&) = delete;
    AHeadlessKwin& operator=(const AHeadlessKwin&) = delete;

    bool Ready() const { return ready; }
    // The Wayland socket's absolute path.
    std::string Socket() const { return socket; }
    std::string RuntimeDir() const { return runtimeDir; }
    pid_t Pid() const { return kwin ? kwin->Pid() : -1; }
    // What KWin and its bus said.
    std::string Log() const;
    // The whole screen's picture (KWin's screenshot interface on the session bus), at the
    // output's logical size; empty unless KWin composites with OpenGL.
    std::optional<ACensus> Picture();
    // Ends KWin and then its bus (SIGTERM, then SIGKILL) and removes the runtime folder; true when
    // nothing of the run is left.
    bool Stop();

private:
    bool ready = false;
    std::string runtimeDir;
    std::string socket;
    std::unique_ptr<ASessionBus> bus;
    std::unique_ptr<AChildProcess> kwin;
};
