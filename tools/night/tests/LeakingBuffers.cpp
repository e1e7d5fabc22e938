// The Wayland display mode's night's self-test: preloaded into the real program (LD_PRELOAD), it
// leaks at the limits the night holds the program to, from a thread of its own: every
// ZEPHIROL_LEAK_BYTES_EVERY seconds (60 by default, a simulated hour of the night) 64 KiB of heap
// and 64 KiB of shared memory, written to, spread over the time (blocks of 64 bytes, pages); and
// every ZEPHIROL_LEAK_OBJECT_EVERY seconds (60) one shared-memory buffer as the program makes
// them (a descriptor, and a mapping under the program's own buffer name), whose pages the shared
// memory's leak then writes to.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/night/tests/PlantedHeapLeak.h"

namespace {

// Room for the pages written to a buffer until the next one is made.
constexpr size_t BUFFER_BYTES = 4 * 1024 * 1024;
constexpr size_t PAGE_BYTES = 4096;

using AClock = std::chrono::steady_clock;


// A new buffer, none of its pages written to yet.
char* LeakBuffer() {
    const int fd = memfd_create("zephirol-wayland", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, BUFFER_BYTES) != 0) {
        std::abort();
    }
    void* shared = mmap(nullptr, BUFFER_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED) {
        std::abort();
    }
    return static_cast<char*>(shared);
}

void* Leak(void*) {
    const AClock::time_point start = AClock::now();
    const double bytesEvery = planted::SecondsFrom("ZEPHIROL_LEAK_BYTES_EVERY");
    const double objectEvery = planted::SecondsFrom("ZEPHIROL_LEAK_OBJECT_EVERY");
    long blocks = 0;
    long pages = 0;
    long buffers = 1;
    char* buffer = LeakBuffer();
    size_t pagesInBuffer = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double seconds = std::chrono::duration<double>(AClock::now() - start).count();
        for (; blocks < planted::BlocksDue(seconds, bytesEvery); ++blocks) {
            planted::LeakBlock();
        }
        for (; buffers < 1 + static_cast<long>(seconds / objectEvery); ++buffers) {
            buffer = LeakBuffer();
            pagesInBuffer = 0;
        }
        for (; pages < static_cast<long>(seconds / bytesEvery * planted::BYTES_PER_PERIOD / PAGE_BYTES) &&
               pagesInBuffer < BUFFER_BYTES / PAGE_BYTES;
             ++pages) {
            std::memset(buffer + pagesInBuffer++ * PAGE_BYTES, 1, PAGE_BYTES);
        }
    }
    return nullptr;
}

__attribute__((constructor)) void Start() {
    // The program's signals stay the program's: its handlers run on its own threads.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Leak, nullptr) == 0) {
        pthread_detach(thread);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace
