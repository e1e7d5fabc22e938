#include "wayland/ShmBuffer_wayland.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<AShmBuffer> AShmBuffer::Create(wl_shm* shm, int width, int height,
                                               std::uint32_t format, std::function<void()> released,
                                               std::string& error) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFF) {
        error = "no buffer can be made of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return nullptr;
    }
    const int fd = memfd_create("zephirol-wayland", MFD_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot make shared memory: ") + std::strerror(errno);
        return nullptr;
    }
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        error = std::string("cannot size shared memory: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        error = std::string("cannot map shared memory: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // Every page is written before the buffer is first sent (a whole frame): one call makes them
    // all, where a page fault each costs a whole-output buffer many times as much. A kernel
    // before 5.14 refuses, and the pages come one by one as before.
    madvise(memory, bytes, MADV_POPULATE_WRITE);
    std::unique_ptr<AShmBuffer> result(new AShmBuffer);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    result->buffer = wl_shm_pool_create_buffer(pool, 0, width, height,
                                               static_cast<std::int32_t>(stride), format);
    wl_shm_pool_destroy(pool); // the buffer keeps the memory
    close(fd);
    result->pixels = static_cast<std::uint32_t*>(memory);
    result->bytes = bytes;
    result->width = width;
    result->released = std::move(released);
    static const wl_buffer_listener listener = {Released};
    wl_buffer_add_listener(result->buffer, &listener, result.get());
    return result;
}

AShmBuffer::~AShmBuffer() {
    if (buffer != nullptr) {
        wl_buffer_destroy(buffer);
    }
    if (pixels != nullptr) {
        munmap(pixels, bytes);
    }
}

void AShmBuffer::Released(void* data, wl_buffer*) {
    static_cast<AShmBuffer*>(data)->released();
}
