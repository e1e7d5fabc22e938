// What a running process holds, read from /proc: for the tests and the nights that watch a
// program's memory, descriptors and shared buffers.
#pragma once

#include <sys/types.h>

#include <string>

// A field of /proc/PID/status in bytes ("VmRSS:  1234 kB"); -1 when it cannot be read.
double StatusBytes(pid_t pid, const char* field);
// The descriptors the process has open; -1 when they cannot be read.
double OpenDescriptors(pid_t pid);
// The process's mappings whose path contains `name` (a memfd's is "/memfd:NAME (deleted)");
// -1 when they cannot be read.
double MappingsNamed(pid_t pid, const std::string& name);
