// One wl_shm buffer: anonymous shared memory (memfd_create, so nothing is left behind) that the
// frame is drawn into and the compositor reads until it releases it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wayland-client.h>

class AShmBuffer {
public:
    // A buffer of width x height pixels of `format` (32 bits a pixel, rows without padding).
    // `released` is called when the compositor releases it. Null, with `error` set, on failure.
    static std::unique_ptr<AShmBuffer> Create(wl_shm* shm, int width, int height,
                                              std::uint32_t format, std::function<void()> released,
                                              std::string& error);
    ~AShmBuffer();
    AShmBuffer(const AShmBuffer&) = delete;
    AShmBuffer& operator=(const AShmBuffer&) = delete;

    wl_buffer* Buffer() const { return buffer; }
    std::uint32_t* Pixels() const { return pixels; }
    int Stride() const { return width; } // pixels from one row to the next

private:
    AShmBuffer() = default;
    static void Released(void* data, wl_buffer* buffer);

    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    std::function<void()> released;
};
