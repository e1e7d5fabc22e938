// What a program of a Linux night has in use of its heap: the least of it through a short while,
// as a sampler preloaded into it (tests/HeapInUseSampler.cpp) keeps it in a word of shared
// memory. Steadier than resident memory, which moves by tens of kilobytes with pages touched and
// given back, and than the bytes in use at one moment, which take in what a frame takes and gives
// back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

// How long a sample of the heap looks for its least: a dozen frames.
inline constexpr std::chrono::milliseconds HEAP_WINDOW{250};

class AHeapInUse {
public:
    AHeapInUse();
    ~AHeapInUse();
    AHeapInUse(const AHeapInUse&) = delete;
    AHeapInUse& operator=(const AHeapInUse&) = delete;

    // The environment that preloads the sampler (after `preload`, when not empty) into a program,
    // tells it the word's file, and turns off the allocator's per-thread cache.
    std::map<std::string, std::string> Environment(const std::string& preload) const;
    // The least bytes in use through the next `window` (waited for here): what the program holds
    // between frames, without what a frame takes and gives back. -1 while the sampler writes
    // nothing.
    double LeastBytesWithin(std::chrono::milliseconds window);

private:
    std::string path;
    std::atomic<std::uint64_t>* least = nullptr;
};
