// A library the saver's night loads into the saver (tools/night/RemoteHeap_win.h): a thread the
// night starts at SampleHeap writes the bytes the saver holds in its heaps where the night says.
#include <windows.h>

#include "tools/night/HeapInUse_win.h"

extern "C" __declspec(dllexport) DWORD WINAPI SampleHeap(void* out) {
    double bytes = 0;
    if (out == nullptr || !HeapInUse(bytes)) {
        return 1;
    }
    *static_cast<double*>(out) = bytes;
    return 0;
}
