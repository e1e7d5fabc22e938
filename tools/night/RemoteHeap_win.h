// The heap in use of another process (tools/night/HeapInUse_win.h), read by a library loaded into
// it (heap_sampler.dll, beside the night's program): each reading is a short thread of that
// process that walks its heaps and leaves the sum in a block of its memory, which is read back.
#pragma once

#include <windows.h>

#include <string>

class ARemoteHeap {
public:
    // Loads the library into `process`; false, with `why`, when it cannot.
    bool Attach(HANDLE process, const std::string& libraryPath, std::string& why);
    // False when the process is gone or did not answer within a few seconds.
    bool Read(double& bytes) const;

private:
    HANDLE process = nullptr;
    LPTHREAD_START_ROUTINE sample = nullptr;
    void* result = nullptr;
};
