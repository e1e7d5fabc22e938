#include "settings/RunConfiguration_win.h"

#include "host/SaverTitle.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsForm_win.h"

TApplication Application;

namespace {

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Closing the application's task-bar entry closes the dialog, as its close box does.
        if (Application.mainForm != nullptr) {
            Application.mainForm->Close();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

void TApplication::Initialize() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA cls{};
    if (!GetClassInfoExA(instance, APPLICATION_CLASS, &cls)) {
        cls = WNDCLASSEXA{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = ApplicationProc;
        cls.hInstance = instance;
        cls.hIcon = LoadIcon(instance, MAKEINTRESOURCE(MAIN_ICON_ID));
        cls.lpszClassName = APPLICATION_CLASS;
        RegisterClassExA(&cls);
    }
    // A captioned window of no size in the middle of the screen: nothing of it is seen but its
    // task-bar entry.
    handle = CreateWindowExA(0, APPLICATION_CLASS, title.c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                             GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                             0, 0, nullptr, nullptr, instance, nullptr);
}

void TApplication::SetTitle(const std::string& text) {
    title = text;
    if (handle != nullptr) {
        SetWindowTextA(handle, title.c_str());
    }
}

void TApplication::CreateForm() {
    // The window from the command line owns the form, so that the two come to the front together
    // (a control panel whose dialog fell behind it would only beep); otherwise the application.
    mainForm = std::make_unique<TForm1>(tag != nullptr ? tag : handle);
    mainForm->isMainForm = true;
}

void TApplication::Run() {
    if (mainForm != nullptr && mainForm->Handle != nullptr) {
        if (handle != nullptr) {
            ShowWindow(handle, SW_SHOWNOACTIVATE);
        }
        mainForm->Show();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (mainForm->IsFormMessage(msg)) {
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    mainForm.reset(); // the window is gone already; this frees the display-mode list
    if (handle != nullptr) {
        DestroyWindow(handle);
        handle = nullptr;
    }
}

void RunConfiguration(HWND owner) {
    // The program's own code throws nothing, so there is no exception here to show.
    Application = TApplication{};
    Application.Initialize();
    Application.SetTitle(SAVER_TITLE);
    Application.tag = owner;
    Application.CreateForm();
    Application.Run();
}
