// How the saver ends on a headless sway without input: SIGTERM and SIGINT end it with status 0,
// quickly (the goal is 100 ms; the figures are printed), and so do they and SIGHUP while the
// compositor does not answer, and when the parent had them blocked; the compositor going ends it
// with a message and status 1, but the end of a connection handed over in WAYLAND_SOCKET (a lock
// screen's plugin host closes it at unlock) is the normal end; a buffer that cannot be made ends
// it with a message and status 1, not a crash.
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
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

// A daemon that runs the saver may have the stop signals blocked in its own mask, which a
// program it starts inherits; the saver must still end on them.
TEST_F(EndingOnSway, ASignalTheParentHadBlockedStillEndsIt) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}}));
            sigset_t blocked;
            sigset_t before;
            sigemptyset(&blocked);
            sigaddset(&blocked, signal);
            pthread_sigmask(SIG_BLOCK, &blocked, &before);
            // Started with the signal blocked, as posix_spawn hands the mask on.
            saver = std::make_unique<ASaverProcess>(sway->Socket(), std::vector<std::string>{});
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            ASSERT_TRUE(saver->WaitForFirstFrame("HEADLESS-1", PATIENCE).has_value())
                << saver->Said();
            saver->Process().Signal(signal);
            const auto status = saver->Process().WaitForExit(10s);
            ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal: it waits "
                                               "blocked";
            ASSERT_TRUE(WIFEXITED(*status)) << "it died of the signal instead of ending";
            EXPECT_EQ(WEXITSTATUS(*status), 0) << saver->Said();
        }();
        StopAll();
    }
}

TEST_F(EndingOnSway, TheEndOfAHandedOverConnectionIsTheNormalEnd) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // The program's end is inherited; the host's stays here, answers nothing, and closes.
    ASSERT_EQ(fcntl(ends[1], F_SETFD, 0), 0);
    saver = std::make_unique<ASaverProcess>(
        "", std::vector<std::string>{},
        std::map<std::string, std::string>{{"WAYLAND_SOCKET", std::to_string(ends[1])},
                                           {"WAYLAND_DISPLAY", ""}});
    close(ends[1]);
    ASSERT_TRUE(saver->Process().Started());
    // Its first request (the registry) shows that it is connected and waiting for an answer.
    char request[64];
    ASSERT_GT(read(ends[0], request, sizeof request), 0) << saver->Said();
    close(ends[0]);
    EXPECT_EQ(saver->WaitForExitCode(10s), 0) << saver->Said();
    EXPECT_EQ(saver->MessageText(), "") << "the normal end said something";
}

// A buffer that cannot be made when an output grows (here: shared memory beyond what the process
// may write, as when memory runs out) ends the program with a message and status 1.
TEST_F(EndingOnSway, ABufferThatCannotBeMadeEndsItWithAMessage) {
    ASSERT_TRUE(StartSway({{640, 480}}));
    // 640 x 480 buffers fit in 4 MiB, 1920 x 1080 ones do not. The limit, and the signal that
    // going beyond it would raise left ignored, are handed on to the program.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4u << 20;
    struct sigaction ignore {};
    struct sigaction wasXfsz {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &wasXfsz);
    setrlimit(RLIMIT_FSIZE, &small);
    saver = std::make_unique<ASaverProcess>(sway->Socket(), std::vector<std::string>{});
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &wasXfsz, nullptr);
    ASSERT_TRUE(saver->WaitForFirstFrame("HEADLESS-1", PATIENCE).has_value()) << saver->Said();

    ASSERT_TRUE(sway->Resize("HEADLESS-1", 1920, 1080));
    const auto status = saver->Process().WaitForExit(20s);
    ASSERT_TRUE(status.has_value()) << "it ran on without buffers; it said:\n" << saver->Said();
    ASSERT_TRUE(WIFEXITED(*status)) << "it died of signal " << WTERMSIG(*status)
                                    << "; it said:\n"
                                    << saver->Said();
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(saver->MessageText().find("shared memory"), std::string::npos)
        << "no message about the buffer; it said:\n"
        << saver->Said();
}

} // namespace
