// Helpers of the end-to-end tests: starting the saver as the platform does, finding its windows,
// reading back what reached the screen, and sending real input.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A started saver process.
struct SaverProcess {
    PROCESS_INFORMATION info{};
    bool started = false;

    ~SaverProcess();
    // Waits up to `ms` for the process to end; true when it ended, with its exit code.
    bool WaitForExit(DWORD ms, DWORD* exitCode = nullptr) const;
    bool IsRunning() const { return started && !WaitForExit(0); }
    void Kill();
};

// Starts the saver with the argument text (for example "/s" or "/p 1234"), as the platform does:
// the program's quoted path, a blank, the argument text.
bool StartSaver(const std::string& args, SaverProcess& process);
// The same with another program (a Unix path or a Windows one).
bool StartProgram(const std::string& program, const std::string& args, SaverProcess& process);

// Polls for a top-level window of the class (and title, when not null) owned by the process.
HWND WaitForWindow(const SaverProcess& process, const char* className, const char* title, DWORD ms);

// Pixels of a screen rectangle as 0x00RRGGBB, row by row from the top.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Capture CaptureScreen(const RECT& rect);

// Number of separate bright regions (8-connected, at least minArea pixels, any channel above
// `threshold`): a cheap count of the balls on a black field.
int CountBlobs(const Capture& capture, int threshold = 40, int minArea = 12);
// Share of pixels with any channel above `threshold`.
double LitFraction(const Capture& capture, int threshold = 40);
// Number of pixels that differ between two captures of the same size.
long DifferentPixels(const Capture& a, const Capture& b);

// Real input through the platform's input queue.
void SendKey(WORD vk);
void SendClick(int x, int y);
void SendMouseMoveTo(int x, int y);

// Pumps this thread's messages for `ms` milliseconds.
void PumpFor(DWORD ms);
// Pumps this thread's messages until `done` holds or `ms` milliseconds have passed; true when it
// held. Every wait for something to show on the screen goes through here.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);
