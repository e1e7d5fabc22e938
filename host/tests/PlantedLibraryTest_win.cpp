// A library of a system name planted beside the saver is never loaded: this program lies in a
// folder beside a stand-in "wtsapi32.dll" that leaves a mark when loaded, and runs with Wine told
// to prefer such a file to its own library (WINEDLLOVERRIDES=wtsapi32=n,b; without it Wine would
// take its own whatever the saver asked).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "host/ScrSaver_win.h"

namespace {

bool PlantedLibraryLoaded() {
    return GetEnvironmentVariableA("ZEPHIROL_PLANTED_LIBRARY_LOADED", nullptr, 0) > 0;
}

std::string FolderOf(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of('\\') == std::string::npos ? 0 : folder.find_last_of('\\'));
    return folder;
}

TEST(PlantedLibrary, TheSessionWatchLoadsTheSystemsLibraryNotTheOneBesideTheProgram) {
    ASSERT_FALSE(PlantedLibraryLoaded()) << "the stand-in was loaded before the saver ran";
    for (RunMode mode : {rmTestWindow, rmFullScreen}) {
        SCOPED_TRACE(mode == rmTestWindow ? "test window" : "full screen");
        AScrSaver saver(GetModuleHandleA(nullptr), nullptr, mode);
        theSaver = &saver;
        ASSERT_EQ(saver.Run(), 0);
        EXPECT_FALSE(PlantedLibraryLoaded()) << "the saver loaded the planted library";
        EXPECT_TRUE(saver.SessionWatched()) << "the system's library was not loaded";
        if (const HMODULE loaded = GetModuleHandleA("wtsapi32.dll")) {
            char system[MAX_PATH] = {};
            GetSystemDirectoryA(system, MAX_PATH);
            EXPECT_EQ(lstrcmpiA(FolderOf(loaded).c_str(), system), 0) << FolderOf(loaded);
        }
        const HWND window = saver.hWnd;
        saver.Close();
        theSaver = nullptr;
        DestroyWindow(window); // the process would take it; the next run makes its own
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The stand-in is really where a search by name finds it first: the check above can fail.
    const HMODULE planted = LoadLibraryA("WTSAPI32.DLL");
    EXPECT_TRUE(PlantedLibraryLoaded()) << "a search by name did not find the stand-in; is "
                                           "WINEDLLOVERRIDES=wtsapi32=n,b set?";
    if (planted != nullptr) {
        FreeLibrary(planted);
    }
}

} // namespace
