#include "tools/night/HeapInUse.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <thread>

namespace {

constexpr std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();

} // namespace

AHeapInUse::AHeapInUse() {
    char name[] = "/tmp/zephirol-heap-in-use-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        return;
    }
    path = name;
    void* shared = MAP_FAILED;
    if (ftruncate(fd, sizeof(std::uint64_t)) == 0) {
        shared = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (shared != MAP_FAILED) {
        // A lock-free word works the same between processes that share it.
        static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
        least = static_cast<std::atomic<std::uint64_t>*>(shared);
        least->store(NONE);
    }
}

AHeapInUse::~AHeapInUse() {
    if (least != nullptr) {
        munmap(least, sizeof(std::uint64_t));
    }
    if (!path.empty()) {
        unlink(path.c_str());
    }
}

std::map<std::string, std::string> AHeapInUse::Environment(const std::string& preload) const {
    // Without the allocator's per-thread cache: the chunks it keeps there count as in use, and it
    // fills with chunks of sizes new to it for as long as a night runs (hundreds of bytes a
    // cycle, a leak of its own to the rule).
    return {{"LD_PRELOAD", (preload.empty() ? "" : preload + ":") + HEAP_IN_USE_SAMPLER},
            {"ZEPHIROL_HEAP_IN_USE_FILE", path},
            {"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}};
}

double AHeapInUse::LeastBytesWithin(std::chrono::milliseconds window) {
    if (least == nullptr) {
        return -1.0;
    }
    least->store(NONE);
    std::this_thread::sleep_for(window);
    const std::uint64_t bytes = least->load();
    return bytes == NONE ? -1.0 : static_cast<double>(bytes);
}
