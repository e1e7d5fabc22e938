// How the saver ends on a headless sway without input: SIGTERM and SIGINT end it with status 0,
// quickly (the goal is 100 ms; the figures are printed), and so do they and SIGHUP while the
// compositor does not answer; the compositor going ends it with a message and status 1.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wayland/tests/SaverOnSway.h"

namespace {

using EndingOnSway = SaverOnSway;

// The bound asserted from the signal to the program's end. The goal is 100 ms; a test on a busy
// machine shared by several builds allows more, and prints what it measured.
constexpr auto SIGNAL_BOUND = 1000ms;
constexpr int RUNS = 3;
// How long a case waits for what a slow, shared machine still does.
constexpr auto PATIENCE = 20s;

// A compositor that never answers: a listening socket that nobody serves. A client's connection
// waits in its backlog, and what the client sends goes unread.
class ASilentCompositor {
public:
    ASilentCompositor() {
        char folder[] = "/tmp/zephirol-silent.XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        this->folder = folder;
        socket = this->folder + "/wayland-silent";
        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        ready = listening >= 0 &&
                bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(listening, 4) == 0;
    }
    ~ASilentCompositor() {
        if (listening >= 0) {
            close(listening);
        }
        if (!folder.empty()) {
            unlink(socket.c_str());
            rmdir(folder.c_str());
        }
    }
    ASilentCompositor(const ASilentCompositor&) = delete;
    ASilentCompositor& operator=(const ASilentCompositor&) = delete;

    bool Ready() const { return ready; }
    const std::string& Socket() const { return socket; }

private:
    std::string folder;
    std::string socket;
    int listening = -1;
    bool ready = false;
};

TEST_F(EndingOnSway, ASignalEndsItWithStatusZeroQuickly) {
    struct ACase {
        const char* what;
        int signal;
        std::vector<std::string> arguments;
    };
    const ACase cases[] = {
        {"SIGTERM to the saver", SIGTERM, {}},
        {"SIGINT to the saver", SIGINT, {}},
        {"SIGTERM to the background", SIGTERM, {"--background"}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> milliseconds;
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
            for (int run = 0; run < RUNS; ++run) {
                ASSERT_TRUE(StartSaver(c.arguments, {"HEADLESS-1", "HEADLESS-2"}));
                // In full flight: a frame traced after the first.
                ASSERT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", 1, 20s));

                const auto sent = AClock::now();
                saver->Process().Signal(c.signal);
                const auto status = saver->Process().WaitForExit(10s);
                const auto took =
                    std::chrono::duration<double, std::milli>(AClock::now() - sent).count();
                ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal";
                ASSERT_TRUE(WIFEXITED(*status)) << "it died of the signal instead of ending";
                EXPECT_EQ(WEXITSTATUS(*status), 0) << saver->Said();
                EXPECT_LT(took, SIGNAL_BOUND.count()) << "it took " << took << " ms to end";
                milliseconds.push_back(took);
            }
        }();
        StopAll();
        if (milliseconds.size() < RUNS) {
            continue;
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("%s: signal to end %.1f / %.1f / %.1f ms (least / middle / most of %d)\n",
                    c.what, milliseconds.front(), milliseconds[RUNS / 2], milliseconds.back(),
                    RUNS);
    }
}

// An idle daemon or a lock screen ends the saver with a signal and waits for it, also when the
// compositor hangs: the program must not wait for an answer that never comes (during its start
// here) without also watching for the signal.
TEST_F(EndingOnSway, ASignalEndsItWhileTheCompositorDoesNotAnswer) {
    struct ACase {
        const char* what;
        bool stoppedSway; // else a socket that nobody serves
        int signal;
    };
    const ACase cases[] = {
        {"SIGTERM, a socket nobody serves", false, SIGTERM},
        {"SIGINT, a socket nobody serves", false, SIGINT},
        {"SIGHUP, a socket nobody serves", false, SIGHUP},
        {"SIGTERM, sway stopped (SIGSTOP) before the program starts", true, SIGTERM},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ASilentCompositor> silent;
        [&] {
            std::string socket;
            if (c.stoppedSway) {
                ASSERT_TRUE(StartSway({{640, 480}}));
                ASSERT_EQ(kill(sway->Pid(), SIGSTOP), 0) << "cannot stop sway";
                socket = sway->Socket();
            } else {
                silent = std::make_unique<ASilentCompositor>();
                ASSERT_TRUE(silent->Ready()) << "no listening socket: " << std::strerror(errno);
                socket = silent->Socket();
            }
            saver = std::make_unique<ASaverProcess>(socket, std::vector<std::string>{});
            ASSERT_TRUE(saver->Process().Started()) << "cannot start " << WaylandProgram();
            // Sent before, the signal would end it by its default action, whatever the program
            // does.
            ASSERT_TRUE(saver->WaitForSignalCaught(c.signal, PATIENCE))
                << "the program never caught the signal; it said:\n"
                << saver->Said();

            const auto sent = AClock::now();
            saver->Process().Signal(c.signal);
            const auto status = saver->Process().WaitForExit(10s);
            const auto took =
                std::chrono::duration<double, std::milli>(AClock::now() - sent).count();
            ASSERT_TRUE(status.has_value())
                << "still running 10 s after the signal: it waits for the compositor and not "
                   "for the signal";
            ASSERT_TRUE(WIFEXITED(*status)) << "it died of the signal instead of ending";
            EXPECT_EQ(WEXITSTATUS(*status), 0) << saver->Said();
            EXPECT_LT(took, SIGNAL_BOUND.count()) << "it took " << took << " ms to end";
        }();
        if (c.stoppedSway && sway) {
            kill(sway->Pid(), SIGCONT); // so that it can be ended as usual
        }
        StopAll();
    }
}

TEST_F(EndingOnSway, TheCompositorGoingEndsItWithAMessageAndStatusOne) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
    EXPECT_TRUE(saver->MessageText().empty()) << "it spoke before anything went wrong";

    EXPECT_TRUE(sway->Stop());
    ExpectEndsWith(1);
    EXPECT_FALSE(saver->MessageText().empty()) << "it ended without a word";
}

} // namespace
