/*
 * Runs weston with its headless backend for the tests and takes pictures of its screen. The
 * constructor makes a private runtime folder, launches weston in a cleared environment with a
 * fixed socket name, and sets `ready` once a client can connect. Picture runs weston-screenshooter
 * in a scratch folder and converts the PNG it leaves there into a PPM before reading it. Stop
 * hands weston to EndCompositor and clears `ready`.
 */
#include "wayland/tests/HeadlessWeston.h"

#include <sys/stat.h>

#include <filesystem>

#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/RuntimeDir.h"

namespace fs = std::filesystem;

namespace {

// weston makes its socket under XDG_RUNTIME_DIR, so its path is known before weston starts.
constexpr const char* SOCKET_NAME = "zephirol-weston";

} // namespace

AHeadlessWeston::AHeadlessWeston(int width, int height) {
    char folder[] = "/tmp/zephirol-weston-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    runtimeDir = folder;
    chmod(runtimeDir.c_str(), 0700);
    socket = runtimeDir + "/" + SOCKET_NAME;
    // env -i keeps the test runner's environment out; --idle-time=0 keeps weston from blanking the
    // screen while a test waits.
    weston = std::make_unique<AChildProcess>(
        "/usr/bin/env",
        std::vector<std::string>{
            "-i", "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir, "PATH=/usr/bin:/bin",
            "/usr/bin/weston", "--backend=headless-backend.so",
            std::string("--socket=") + SOCKET_NAME, "--use-pixman",
            "--width=" + std::to_string(width), "--height=" + std::to_string(height), "--debug",
            "--idle-time=0", "--no-config"});
    if (!weston->Started()) {
        return;
    }
    // Up once a client can connect.
    ready = WaitFor(
        [&] {
            if (!weston->Running()) {
                // A weston that died ends the wait early; the Running check after it leaves
                // `ready` false.
                return true;
            }
            return CompositorAnswers(socket);
        },
        20s);
    ready = ready && weston->Running();
}

AHeadlessWeston::~AHeadlessWeston() {
    Stop();
}

std::string AHeadlessWeston::Log() const {
    return weston ? weston->ErrorOutput() : "weston did not start";
}

std::optional<ACensus> AHeadlessWeston::Picture() {
    if (!ready) {
        return std::nullopt;
    }
    // The screenshooter writes a file of its own naming into the folder it runs in.
    const fs::path folder = fs::path(runtimeDir) / "picture";
    std::error_code error;
    // The folder is emptied and made anew, so the only PNG in it is this run's.
    fs::remove_all(folder, error);
    fs::create_directory(folder, error);
    if (RunToEnd(
            {"/bin/sh", "-c", "cd \"$0\" && exec /usr/bin/weston-screenshooter", folder.string()},
            30s, {{"WAYLAND_DISPLAY", socket}, {"DISPLAY", ""}}) != 0) {
        return std::nullopt;
    }
    std::optional<ACensus> census;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".png") {
            const std::string pixmap = (folder / "picture.ppm").string();
            // ImageMagick's convert turns the PNG into a PPM, the form ReadPortablePixmap reads.
            if (RunToEnd({"/usr/bin/convert", entry.path().string(), pixmap}) == 0) {
                census = ReadPortablePixmap(pixmap);
            }
        }
    }
    fs::remove_all(folder, error);
    return census;
}

bool AHeadlessWeston::Stop() {
    if (!weston) {
        return true;
    }
    const bool clean = EndCompositor(*weston, runtimeDir);
    weston.reset();
    ready = false;
    return clean;
}
