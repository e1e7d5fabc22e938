// What the Linux nights' self-tests leak of the heap, and how fast: 64 KiB every
// ZEPHIROL_LEAK_BYTES_EVERY seconds (60 by default, a simulated hour of the night), spread over
// the time in small blocks, each written to. Shared by the libraries preloaded into the programs.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace planted {

inline constexpr double BYTES_PER_PERIOD = 64.0 * 1024.0;
// Small blocks, so that even 64 KiB a real hour leaks a block every few seconds; a block is asked
// for 8 bytes short, the room of the allocator's own header, and so takes exactly this much.
inline constexpr size_t BLOCK_BYTES = 64;
inline constexpr size_t BLOCK_ASKED = BLOCK_BYTES - sizeof(size_t);

// The period a variable names, in seconds; 60 where it is unset or not a positive number.
inline double SecondsFrom(const char* variable) {
    const char* text = std::getenv(variable);
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 60.0;
}

// How many blocks are due after `seconds` at one period every `bytesEvery` seconds.
inline long BlocksDue(double seconds, double bytesEvery) {
    return static_cast<long>(seconds / bytesEvery * BYTES_PER_PERIOD / BLOCK_BYTES);
}

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
inline void* volatile lastLeak = nullptr;

inline void LeakBlock() {
    void* block = std::malloc(BLOCK_ASKED);
    if (block != nullptr) {
        std::memset(block, 1, BLOCK_ASKED);
    }
    lastLeak = block;
}

} // namespace planted
