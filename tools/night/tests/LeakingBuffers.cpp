// The Wayland display mode's night's self-test: preloaded into the real program (LD_PRELOAD), it
// makes each shared-memory buffer the program creates leak a little of every kind the night
// samples: heap written to, a descriptor, and a mapping of shared memory under the program's own
// buffer name, written to.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t LEAK_BYTES = 64 * 1024;

using ARealMemfdCreate = int (*)(const char*, unsigned int);

int RealMemfdCreate(const char* name, unsigned int flags) {
    static const auto real = reinterpret_cast<ARealMemfdCreate>(dlsym(RTLD_NEXT, "memfd_create"));
    return real(name, flags);
}

void Leak() {
    void* heap = std::malloc(LEAK_BYTES);
    if (heap != nullptr) {
        std::memset(heap, 1, LEAK_BYTES);
    }
    const int fd = RealMemfdCreate("zephirol-wayland", MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, LEAK_BYTES) == 0) {
        void* shared = mmap(nullptr, LEAK_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (shared != MAP_FAILED) {
            std::memset(shared, 1, LEAK_BYTES);
        }
    }
}

} // namespace

extern "C" int memfd_create(const char* name, unsigned int flags) {
    const int fd = RealMemfdCreate(name, flags);
    if (fd >= 0) {
        Leak();
    }
    return fd;
}
