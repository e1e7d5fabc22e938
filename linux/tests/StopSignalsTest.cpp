// SIGTERM, SIGINT and SIGHUP wake a loop that waits on the descriptor, and end nothing by
// themselves; a hangup ignored before (nohup) stays ignored. Each case runs in a child process of
// its own, so no case sees another's signal.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "linux/StopSignals.h"

namespace {

// The child's exit codes: what went wrong in it.
enum { OK = 0, NO_DESCRIPTOR = 10, ARRIVED_TOO_EARLY, NOT_READABLE, WRONG_SIGNAL, NOT_IGNORED };

int CatchAndRaise(int signal) {
    const int descriptor = CatchStopSignals();
    if (descriptor < 0) {
        return NO_DESCRIPTOR;
    }
    if (StopSignalArrived() != 0) {
        return ARRIVED_TOO_EARLY;
    }
    pollfd waiting{descriptor, POLLIN, 0};
    if (poll(&waiting, 1, 0) != 0) {
        return ARRIVED_TOO_EARLY;
    }
    kill(getpid(), signal);
    // A generous deadline: a signal to oneself is delivered before kill returns.
    if (poll(&waiting, 1, 5000) != 1 || (waiting.revents & POLLIN) == 0) {
        return NOT_READABLE;
    }
    return StopSignalArrived() == signal ? OK : WRONG_SIGNAL;
}

// A hangup that was ignored when the signals were caught.
int IgnoreHangupThenCatchAndRaise() {
    signal(SIGHUP, SIG_IGN);
    const int descriptor = CatchStopSignals();
    if (descriptor < 0) {
        return NO_DESCRIPTOR;
    }
    kill(getpid(), SIGHUP);
    // A signal to oneself is delivered before kill returns: had it been caught, the descriptor
    // would be readable now.
    pollfd waiting{descriptor, POLLIN, 0};
    return poll(&waiting, 1, 0) == 0 && StopSignalArrived() == 0 ? OK : NOT_IGNORED;
}

// The exit code of `run` in a child process; the signal's number negated when a signal ended it.
int ExitCodeInChild(const std::function<int()>& run) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(run());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(StopSignals, SignalsTheParentBlockedAreUnblocked) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EQ(ExitCodeInChild([signal] {
                      // As a parent's mask reaches a program it starts: blocked before.
                      sigset_t blocked;
                      sigemptyset(&blocked);
                      sigaddset(&blocked, SIGTERM);
                      sigaddset(&blocked, SIGINT);
                      sigaddset(&blocked, SIGHUP);
                      sigprocmask(SIG_BLOCK, &blocked, nullptr);
                      return CatchAndRaise(signal);
                  }),
                  OK)
            << "a blocked signal waits unseen: it never wakes the loop";
    }
}

TEST(StopSignals, AnIgnoredHangupStaysIgnored) {
    EXPECT_EQ(ExitCodeInChild(IgnoreHangupThenCatchAndRaise), OK)
        << "a negative code: the child died of that signal";
}

TEST(StopSignals, WakeTheDescriptorAndAreRemembered) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EQ(ExitCodeInChild([signal] { return CatchAndRaise(signal); }), OK)
            << "a negative code: the child died of that signal instead of catching it";
    }
}

} // namespace
