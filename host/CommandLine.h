// Turns the argument text that the platform hands to the entry point (the command line without the
// program's name) into a run mode and a window handle. Pure text function: no platform calls.
#pragma once

#include <cstdint>

#include "host/RunMode.h"

// The handle is a 32-bit number (0: no window); a run of digits too long for 32 bits wraps
// modulo 2^32. It is set to 0 before anything else. `args` may be null (read as empty).
RunMode ParseCommandLine(const char* args, std::uint32_t& handle);
