// Preloaded by the Linux nights into the program they watch (LD_PRELOAD): what its allocator has
// in use (mallinfo2: the chunks handed out from the arenas and those mapped on their own), the
// least of it since the night last read it, kept in a file of the night's (an 8-byte word both
// map; the night sets it to the most there is, and reads it a while later). Resident memory moves
// by tens of kilobytes with pages touched and given back; the least bytes in use over a while
// leave out what is taken and given back within it, and move only with what the program keeps.
// The file is ZEPHIROL_HEAP_IN_USE_FILE; without it the library does nothing.
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

// How often the figure is renewed: well within the night's step.
constexpr long PERIOD_NANOSECONDS = 10'000'000;

std::atomic<std::uint64_t>* least = nullptr;

void* Keep(void*) {
    for (;;) {
        const struct mallinfo2 info = mallinfo2();
        const std::uint64_t now = info.uordblks + info.hblkhd;
        std::uint64_t seen = least->load();
        while (now < seen && !least->compare_exchange_weak(seen, now)) {
        }
        const timespec period{0, PERIOD_NANOSECONDS};
        nanosleep(&period, nullptr);
    }
    return nullptr;
}

__attribute__((constructor)) void Start() {
    const char* path = std::getenv("ZEPHIROL_HEAP_IN_USE_FILE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    void* shared = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED) {
        return;
    }
    // The night made the word, at its most.
    least = static_cast<std::atomic<std::uint64_t>*>(shared);
    // The program's signals stay the program's: its handlers run on its own threads.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Keep, nullptr) == 0) {
        pthread_detach(thread);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace
