// The configuring mode: a small application object (title, the window from the command line, the
// main form) and RunConfiguration, which shows the settings dialog and returns when it closes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class TForm1;

inline constexpr const char* APPLICATION_CLASS = "TApplication";

// The application of the configuring mode. Its window carries the application's title (it is the
// entry a task bar shows) and owns the main form when no window came on the command line; it has
// no size of its own.
struct TApplication {
    std::string title;
    HWND tag = nullptr;    // the window from the command line; the dialog disables it while open
    HWND handle = nullptr; // the application window
    std::unique_ptr<TForm1> mainForm;

    // Makes the application window.
    void Initialize();
    // The title of the application and of its window.
    void SetTitle(const std::string& text);
    // Creates the settings form as the main form (its FormCreate runs), owned by the window from
    // the command line when there is one, else by the application window.
    void CreateForm();
    // Shows the main form and runs the message loop until the main form has closed, then frees
    // the form and the application window.
    void Run();
};

extern TApplication Application;

// Shows the settings dialog; owner is the window to disable while it is open (nullptr for none).
void RunConfiguration(HWND owner);
