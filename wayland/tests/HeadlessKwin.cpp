#include "wayland/tests/HeadlessKwin.h"

#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "wayland/tests/PortablePixmap.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* KWIN = "/usr/bin/kwin_wayland";
constexpr const char* SOCKET_NAME = "zephirol-kwin";
// The object of the older of KWin's screenshot interfaces, which writes a PNG file and answers
// with its path.
constexpr const char* SCREENSHOT_PATH = "/Screenshot";

// A scale as KWin's command line takes it (1, 1.5, 2).
std::string ScaleArgument(double scale) {
    std::ostringstream text;
    text << scale;
    return text.str();
}

// Whether KWin's screenshot interface answers on the bus at `address`.
bool ScreenshotsServed(const std::string& address) {
    std::string failure;
    const ABusConnection connection = ConnectToBus(address, failure);
    if (!connection) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called =
        sd_bus_call_method(connection.get(), "org.kde.KWin", SCREENSHOT_PATH,
                           "org.freedesktop.DBus.Introspectable", "Introspect", &error, &reply, "");
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return called >= 0;
}

} // namespace

AHeadlessKwin::AHeadlessKwin(int width, int height, double scale, ARenderer renderer) {
    char folder[] = "/tmp/zephirol-kwin-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    runtimeDir = folder;
    chmod(runtimeDir.c_str(), 0700);
    socket = runtimeDir + "/" + SOCKET_NAME;
    // The copy keeps the name kwin_wayland and loses the file capability (a copy takes no
    // extended attributes).
    const std::string copy = runtimeDir + "/kwin_wayland";
    std::error_code error;
    if (!fs::copy_file(KWIN, copy, error)) {
        return;
    }
    bus = std::make_unique<ASessionBus>(runtimeDir);
    if (!bus->Ready()) {
        return;
    }
    // Screenshots go to TMPDIR. Two of KWin's switches open its restricted interfaces (the
    // screenshots on the bus, fake input on the socket) to clients that no desktop file
    // authorises, as a desktop's screenshot tool is.
    std::vector<std::string> arguments{"-i",
                                       "HOME=" + runtimeDir,
                                       "XDG_RUNTIME_DIR=" + runtimeDir,
                                       "TMPDIR=" + runtimeDir,
                                       "PATH=/usr/bin:/bin",
                                       "DBUS_SESSION_BUS_ADDRESS=" + bus->Address(),
                                       "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1",
                                       "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                                       copy,
                                       "--virtual",
                                       "--width",
                                       std::to_string(width),
                                       "--height",
                                       std::to_string(height),
                                       "--scale",
                                       ScaleArgument(scale),
                                       "--socket",
                                       SOCKET_NAME,
                                       "--no-lockscreen",
                                       "--no-global-shortcuts",
                                       "--no-kactivities"};
    if (renderer == krQPainter) {
        // OpenGL is KWin's default; with KWIN_COMPOSE=O its screenshot effect does not load.
        arguments.insert(arguments.begin() + 1, "KWIN_COMPOSE=Q");
    }
    kwin = std::make_unique<AChildProcess>("/usr/bin/env", arguments);
    if (!kwin->Started()) {
        return;
    }
    // Up once a client can connect and, for pictures, its screenshot interface is on the bus
    // (its effects load after the socket opens).
    ready = WaitFor(
        [&] {
            if (!kwin->Running()) {
                return true;
            }
            return CompositorAnswers(socket) && (renderer == krQPainter || ScreenshotsServed(bus->Address()));
        },
        30s);
    ready = ready && kwin->Running();
}

AHeadlessKwin::~AHeadlessKwin() {
    Stop();
}

std::string AHeadlessKwin::Log() const {
    if (!bus) {
        return "no runtime folder or no copy of " + std::string(KWIN);
    }
    return (kwin ? kwin->ErrorOutput() : "kwin did not start\n") + "the session bus said:\n" +
           bus->Log();
}

std::optional<ACensus> AHeadlessKwin::Picture() {
    if (!ready) {
        return std::nullopt;
    }
    std::string failure;
    const ABusConnection connection = ConnectToBus(bus->Address(), failure);
    if (!connection) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(connection.get(), "org.kde.KWin", SCREENSHOT_PATH,
                                          "org.kde.kwin.Screenshot", "screenshotFullscreen", &error,
                                          &reply, "b", 0);
    sd_bus_error_free(&error);
    const char* path = nullptr;
    std::string png;
    if (called >= 0 && sd_bus_message_read(reply, "s", &path) >= 0 && path != nullptr) {
        png = path;
    }
    sd_bus_message_unref(reply);
    if (png.empty()) {
        return std::nullopt;
    }
    std::optional<ACensus> census;
    const std::string pixmap = runtimeDir + "/picture.ppm";
    if (RunToEnd({"/usr/bin/convert", png, pixmap}) == 0) {
        census = ReadPortablePixmap(pixmap);
    }
    std::remove(png.c_str());
    std::remove(pixmap.c_str());
    return census;
}

bool AHeadlessKwin::Stop() {
    if (runtimeDir.empty()) {
        return true;
    }
    std::vector<AChildProcess*> processes;
    if (kwin) {
        processes.push_back(kwin.get());
    }
    if (bus) {
        processes.push_back(bus->Daemon());
    }
    const bool clean = EndCompositor(processes, runtimeDir);
    kwin.reset();
    bus.reset();
    runtimeDir.clear();
    ready = false;
    return clean;
}
