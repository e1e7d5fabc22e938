// The Windows command line as the platform hands it to the entry point: any bytes up to the
// terminating NUL. The parser must read nothing past that NUL (the text lies in a buffer of
// exactly its size), and a handle, when it gives one, is a run of digits of the text taken
// modulo 2^32, for the three modes that take a handle only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "host/CommandLine.h"

namespace {

// The value modulo 2^32 of every whole run of decimal digits in the text.
std::set<std::uint32_t> DigitRuns(const char* text) {
    std::set<std::uint32_t> runs;
    for (const char* p = text; *p != '\0';) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        std::uint32_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10u + static_cast<std::uint32_t>(*p - '0');
        }
        runs.insert(value);
    }
    return runs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly size + 1 bytes on the heap: a vector's spare capacity past the NUL would let an
    // over-read pass unseen.
    const std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0) {
        std::memcpy(text.get(), data, size);
    }
    text[size] = '\0';

    std::uint32_t handle = 12345; // the parser must clear it
    const RunMode mode = ParseCommandLine(text.get(), handle);
    const bool takesHandle = mode == rmConfigure || mode == rmPreview || mode == rmChangePassword;
    if (handle != 0 && (!takesHandle || DigitRuns(text.get()).count(handle) == 0)) {
        std::abort(); // a handle for a mode without one, or a number the text does not hold
    }

    std::uint32_t again = 12345;
    if (ParseCommandLine(text.get(), again) != mode || again != handle) {
        std::abort(); // the same text read twice differs
    }
    return 0;
}
