// A library planted beside a saver under the name of one the saver loads while it runs
// (WTSAPI32.DLL): it exports nothing the saver asks for, and only leaves a mark in its process's
// environment when it is loaded.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetEnvironmentVariableA("ZEPHIROL_PLANTED_LIBRARY_LOADED", "1");
    }
    return TRUE;
}
