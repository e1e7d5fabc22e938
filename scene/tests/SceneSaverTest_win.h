// A fixture for tests of the real scene on the real host: runs an ABallsScrSaver up to its frame
// loop (window, device context and scene made), and ends it leaving no window, no settings key
// and no queued message behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>

#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

class SceneSaverTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override {
        Stop();
        DeleteSettingsKey();
    }

    // `before` sets the saver up between its making and its run (a fixed seed, a display).
    ABallsScrSaver& Start(RunMode mode = rmTestWindow,
                          const std::function<void(ABallsScrSaver&)>& before = {}) {
        saver = std::make_unique<ABallsScrSaver>(GetModuleHandleA(nullptr), nullptr, mode);
        theSaver = saver.get();
        if (before) {
            before(*saver);
        }
        EXPECT_EQ(saver->Run(), 0);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        return *saver;
    }

    void Stop() {
        if (!saver) {
            return;
        }
        HWND hwnd = saver->hWnd;
        saver->Close();
        theSaver = nullptr;
        if (hwnd != nullptr) {
            DestroyWindow(hwnd);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        saver.reset();
    }

    std::unique_ptr<ABallsScrSaver> saver;
};
