#include "host/SystemLibrary_win.h"

#include <string>

HMODULE LoadSystemLibrary(const char* fileName) {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr; // no folder to trust: load nothing rather than search
    }
    std::string path(folder, length);
    if (path.back() != '\\') {
        path += '\\';
    }
    path += fileName;
    // A full path with the altered search order: what the library imports is looked for in the
    // system folder first too, not beside the program. Every system of the family knows the flag.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
