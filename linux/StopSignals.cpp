#include "linux/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t arrived = 0;
int pipeEnds[2] = {-1, -1};

void OnStopSignal(int signal) {
    arrived = signal;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
}

} // namespace

int CatchStopSignals() {
    if (pipeEnds[0] < 0) {
        if (pipe(pipeEnds) != 0) {
            return -1;
        }
        for (int end : pipeEnds) {
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A hangup left ignored on purpose (nohup) stays ignored.
    struct sigaction hangup {};
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
    // A parent that blocked them (a daemon's own mask, kept across exec) would have them wait
    // unseen for as long as the program runs.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    return pipeEnds[0];
}

int StopSignalArrived() {
    return arrived;
}
