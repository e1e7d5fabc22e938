// SIGTERM and SIGINT wake a loop that waits on the descriptor, and end nothing by themselves.
// Each case runs in a child process of its own, so no case sees another's signal.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "linux/StopSignals.h"

namespace {

// The child's exit codes: what went wrong in it.
enum { OK = 0, NO_DESCRIPTOR = 10, ARRIVED_TOO_EARLY, NOT_READABLE, WRONG_SIGNAL };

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

TEST(StopSignals, WakeTheDescriptorAndAreRemembered) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            _exit(CatchAndRaise(signal));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of catching it";
        EXPECT_EQ(WEXITSTATUS(status), OK);
    }
}

} // namespace
