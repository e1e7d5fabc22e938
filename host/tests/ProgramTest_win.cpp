// The built Zephirol.scr as the platform starts it: each mode ends as it should and with 0. And its
// version record and application manifest: this test program carries the same resource script as
// the .scr, built for a made-up version.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "resources/Version.h"

#include "settings/SettingsForm_win.h"

namespace {

std::string ThisProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string ScrPath() {
    const std::string path = ThisProgramPath();
    return path.substr(0, path.find_last_of('\\') + 1) + "Zephirol.scr";
}

// Handles what the test's own windows receive while it waits (cross-process parent messages).
void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pumps until `done` holds or three seconds have passed: what another process did (enabling our
// window, handing the foreground back) reaches this one asynchronously.
template <typename Done> bool PumpUntil(Done done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(10)) {
        Pump();
        if (done()) {
            return true;
        }
    }
    return false;
}

// A switch with a window handle as the platform writes it: a decimal 32-bit number.
std::string Switch(const char* letters, HWND window) {
    return letters + std::to_string(reinterpret_cast<ULONG_PTR>(window) & 0xFFFFFFFFu);
}

struct Child {
    PROCESS_INFORMATION process{};
    bool started = false;

    explicit Child(const std::string& args) {
        std::string commandLine = "\"" + ScrPath() + "\" " + args;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process) != FALSE;
    }
    ~Child() {
        if (started) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process.hProcess, 99);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    // The exit code, or -1 when the process is still running after `ms`. `eachPoll` runs about
    // every 50 ms while it waits.
    long WaitForExit(DWORD ms, const std::function<void()>& eachPoll = {}) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            if (eachPoll) {
                eachPoll();
            }
            if (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) ==
                WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(process.hProcess, &code);
                return static_cast<long>(code);
            }
            Pump();
        }
        return -1;
    }
    // The settings dialog of this process, once it is shown.
    HWND WaitForDialog(DWORD ms = 10000) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            HWND dialog = FindWindowA("TForm1", FORM1_CAPTION);
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            if (dialog != nullptr && owner == process.dwProcessId && IsWindowVisible(dialog)) {
                return dialog;
            }
            Pump();
            Sleep(20);
        }
        return nullptr;
    }
    // A saver window of this process among the children of `parent`: null for the top-level
    // windows, HWND_MESSAGE for the message-only ones.
    HWND SaverWindowIn(HWND parent) const {
        HWND window = nullptr;
        while ((window = FindWindowExA(parent, window, "BallsSaverWndClass", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process.dwProcessId) {
                return window;
            }
        }
        return nullptr;
    }
    // The saver window of this process (a child of `parent` when given), once it exists.
    HWND WaitForWindow(HWND parent = nullptr, DWORD ms = 10000) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            if (HWND window = SaverWindowIn(parent)) {
                return window;
            }
            Pump();
            Sleep(20);
        }
        return nullptr;
    }
};

// A window of the test's own, of a class that does nothing but the default handling.
HWND MakeWindow(const char* caption, DWORD style, int x, int y, int width, int height,
                HWND parent = nullptr) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZephirolTestWindow";
    RegisterClassA(&windowClass); // once per program; later calls fail harmlessly
    return CreateWindowExA(0, "ZephirolTestWindow", caption, style, x, y, width, height, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(Program, PreviewWithoutParentEndsAtOnceWithZero) {
    Child child("/p");
    ASSERT_TRUE(child.started) << ScrPath();
    EXPECT_EQ(child.WaitForExit(10000), 0);
}

TEST(Program, ChangePasswordEndsWithZeroAndMakesNoWindow) {
    Child child("/a 5678");
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.WaitForExit(10000), 0);
    EXPECT_EQ(FindWindowA("BallsSaverWndClass", nullptr), nullptr);
}

TEST(Program, TestWindowEndsWhenClosed) {
    Child child("/t");
    ASSERT_TRUE(child.started);
    HWND window = child.WaitForWindow();
    ASSERT_NE(window, nullptr);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(child.WaitForExit(300), -1); // runs until closed
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.WaitForExit(10000), 0);
}

TEST(Program, FullScreenEndsOnAKeyAndLeavesTheDisplayMode) {
    DEVMODEA before{};
    before.dmSize = sizeof before;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &before);
    Child child("/s");
    ASSERT_TRUE(child.started);
    HWND window = child.WaitForWindow();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(child.WaitForExit(10000), 0);
    DEVMODEA after{};
    after.dmSize = sizeof after;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &after);
    EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth);
    EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight);
    EXPECT_EQ(after.dmBitsPerPel, before.dmBitsPerPel);
}

TEST(Program, PreviewLivesInTheGivenWindowUntilItIsDestroyed) {
    HWND pane = MakeWindow("pane", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 160);
    ASSERT_NE(pane, nullptr);
    Child child(Switch("/p ", pane));
    ASSERT_TRUE(child.started);
    HWND preview = child.WaitForWindow(pane);
    ASSERT_NE(preview, nullptr);
    RECT paneClient, previewRect;
    GetClientRect(pane, &paneClient);
    GetClientRect(preview, &previewRect);
    EXPECT_EQ(previewRect.right, paneClient.right);
    EXPECT_EQ(previewRect.bottom, paneClient.bottom);
    EXPECT_EQ(child.WaitForExit(300), -1);
    DestroyWindow(pane);
    EXPECT_EQ(child.WaitForExit(10000), 0);
}

// The control panel hands its window to /c: the dialog belongs to it (they come to the front
// together), keeps it disabled while open, and gives it back enabled and in front.
TEST(Program, SettingsDialogIsOwnedByTheGivenWindowAndDisablesItWhileOpen) {
    HWND panel = CreateWindowExA(0, "Static", "control panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    // Another program's window above the panel: the platform alone would bring this one to the
    // front when the dialog goes.
    HWND other = CreateWindowExA(0, "Static", "bystander", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 450,
                                 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    Child child(Switch("/c:", panel));
    ASSERT_TRUE(child.started);
    HWND dialog = child.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), panel);
    EXPECT_FALSE(IsWindowEnabled(panel));
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.WaitForExit(10000), 0);
    PumpUntil([panel] { return IsWindowEnabled(panel) && GetForegroundWindow() == panel; });
    EXPECT_TRUE(IsWindowEnabled(panel));
    EXPECT_EQ(GetForegroundWindow(), panel);
    DestroyWindow(other);
    DestroyWindow(panel);
}

// A preview parent that names no window to draw in counts as none: the run ends at once with 0
// and makes no window. Before, HWND_MESSAGE, the desktop and a message-only window each got a
// preview window that nothing destroys, so the process never ended; a parent without a client
// area, an empty preview as long-lived as the parent.
TEST(Program, PreviewWithAnUnusableParentEndsAtOnceAndMakesNoWindow) {
    ASSERT_EQ(Switch("/p ", HWND_MESSAGE), "/p 4294967293");
    // A message-only window with a client area, and a visible one without.
    HWND messageOnly = MakeWindow("message-only", WS_POPUP, 0, 0, 200, 160, HWND_MESSAGE);
    HWND empty = MakeWindow("empty", WS_POPUP | WS_VISIBLE, 100, 100, 0, 0);
    HWND gone = MakeWindow("gone", WS_POPUP, 100, 100, 200, 160);
    ASSERT_NE(messageOnly, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    const struct {
        const char* what;
        HWND parent;
    } cases[] = {
        {"HWND_MESSAGE", HWND_MESSAGE},
        {"the desktop window", GetDesktopWindow()},
        {"a destroyed window", gone},
        {"a message-only window", messageOnly},
        {"a window with an empty client area", empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Child child(Switch("/p ", c.parent));
        ASSERT_TRUE(child.started);
        bool sawWindow = false;
        const long exitCode = child.WaitForExit(10000, [&] {
            // Wherever a preview window could go: top level, message-only, or in the parent.
            for (HWND where : {HWND{nullptr}, HWND_MESSAGE, c.parent}) {
                sawWindow = sawWindow || child.SaverWindowIn(where) != nullptr;
            }
        });
        EXPECT_EQ(exitCode, 0) << "-1: still running after 10 s";
        EXPECT_FALSE(sawWindow);
    }
    DestroyWindow(empty);
    DestroyWindow(messageOnly);
}

// /c:HWND with a window that is no real owner: the dialog opens without an owner and disables
// nothing. A window of no size is an owner (an application's own window often is one).
TEST(Program, SettingsDialogTakesOnlyARealOwner) {
    HWND noSize = MakeWindow("no size", WS_POPUP | WS_VISIBLE, 100, 100, 0, 0);
    HWND messageOnly = MakeWindow("message-only", WS_POPUP, 0, 0, 200, 160, HWND_MESSAGE);
    const struct {
        const char* what;
        HWND window;
        bool owner;
    } cases[] = {
        {"a window of no size", noSize, true},
        {"a message-only window", messageOnly, false},
        // Wine refuses to disable its desktop window, and a window given the desktop as owner
        // has none: this case can fail on Windows only.
        {"the desktop window", GetDesktopWindow(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        ASSERT_TRUE(IsWindowEnabled(c.window));
        Child child(Switch("/c:", c.window));
        ASSERT_TRUE(child.started);
        HWND dialog = child.WaitForDialog();
        ASSERT_NE(dialog, nullptr) << "the dialog did not open";
        EXPECT_EQ(GetWindow(dialog, GW_OWNER) == c.window, c.owner);
        EXPECT_EQ(IsWindowEnabled(c.window) == FALSE, c.owner);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(child.WaitForExit(10000), 0);
        PumpUntil([&c] { return IsWindowEnabled(c.window) != FALSE; });
        EXPECT_TRUE(IsWindowEnabled(c.window));
        EnableWindow(c.window, TRUE); // whatever happened, leave it usable
    }
    DestroyWindow(messageOnly);
    DestroyWindow(noSize);
}

// Wine 8 reports every process as per-monitor DPI aware, with or without a manifest, so the DPI
// functions cannot tell; what shows the manifest at work is the activation context that the
// loader built from it, which the platform's DPI handling reads.
std::wstring ActCtxSetting(HANDLE context, const wchar_t* ns, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T size = 0;
    if (!QueryActCtxSettingsW(0, context, ns, name, value, 128, &size)) {
        return L"<none>";
    }
    return value;
}

const wchar_t* const kNs2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t* const kNs2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

TEST(Manifest, ThisProcessRunsWithTheDpiSettingsOfTheManifest) {
    EXPECT_EQ(ActCtxSetting(nullptr, kNs2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(ActCtxSetting(nullptr, kNs2005, L"dpiAware"), L"true/pm");
    EXPECT_TRUE(IsProcessDPIAware());
}

TEST(Manifest, TheScrCarriesTheSameManifest) {
    const std::string path = ScrPath();
    ACTCTXA request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE context = CreateActCtxA(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(ActCtxSetting(context, kNs2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(ActCtxSetting(context, kNs2005, L"dpiAware"), L"true/pm");
    ReleaseActCtx(context);
}

using VersionNumbers = std::array<unsigned, 4>;

// What the platform reads of a program's version: the version record (Properties > Details) and
// the identity in the application manifest.
struct VersionRecord {
    VersionNumbers fileVersion{};
    VersionNumbers productVersion{};
    std::string fileVersionText = "<none>";
    std::string productVersionText = "<none>";
    std::string manifestVersion = "<none>";
};

VersionNumbers Numbers(DWORD mostSignificant, DWORD leastSignificant) {
    return {HIWORD(mostSignificant), LOWORD(mostSignificant), HIWORD(leastSignificant),
            LOWORD(leastSignificant)};
}

std::string Dotted(const VersionNumbers& numbers) {
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
}

std::string StringValue(const std::vector<char>& block, const char* name) {
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    char* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
        return "<none>";
    }
    return value;
}

// The version attribute of the manifest's first assemblyIdentity: the program's own identity
// (the later ones name the assemblies that it depends on).
std::string ManifestIdentityVersion(const std::string& path) {
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return "<not loaded>";
    }
    std::string manifest;
    if (HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST)) {
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
        manifest.assign(bytes, SizeofResource(module, resource));
    }
    FreeLibrary(module);
    const std::size_t identity = manifest.find("<assemblyIdentity");
    const std::size_t end = manifest.find("/>", identity);
    const std::string attribute = "version=\"";
    const std::size_t version = manifest.find(attribute, identity);
    if (identity == std::string::npos || version == std::string::npos || version > end) {
        return "<none>";
    }
    const std::size_t first = version + attribute.size();
    return manifest.substr(first, manifest.find('"', first) - first);
}

VersionRecord ReadVersionRecord(const std::string& path) {
    VersionRecord record;
    DWORD handle = 0;
    std::vector<char> block(GetFileVersionInfoSizeA(path.c_str(), &handle));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!block.empty() &&
        GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()) &&
        VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) {
        record.fileVersion = Numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        record.productVersion = Numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        record.fileVersionText = StringValue(block, "FileVersion");
        record.productVersionText = StringValue(block, "ProductVersion");
    }
    record.manifestVersion = ManifestIdentityVersion(path);
    return record;
}

TEST(Version, RecordAndManifestCarryTheVersionTheResourcesWereBuiltFor) {
    struct Case {
        const char* program;
        std::string path;
        VersionNumbers numbers;
        const char* text;
    };
    const Case cases[] = {
        // A made-up version with four different parts: catches a number written into the
        // resource script or the manifest, and parts that trade places.
        {"this test program", ThisProgramPath(), {PROBE_VERSION_NUMBERS}, PROBE_VERSION_STRING},
        {"Zephirol.scr",
         ScrPath(),
         {ZEPHIROL_VERSION_MAJOR, ZEPHIROL_VERSION_MINOR, ZEPHIROL_VERSION_PATCH,
          ZEPHIROL_VERSION_TWEAK},
         ZEPHIROL_VERSION_STRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const VersionRecord record = ReadVersionRecord(c.path);
        EXPECT_EQ(record.fileVersion, c.numbers);
        EXPECT_EQ(record.productVersion, c.numbers);
        EXPECT_EQ(record.fileVersionText, c.text);
        EXPECT_EQ(record.productVersionText, c.text);
        EXPECT_EQ(record.manifestVersion, Dotted(c.numbers));
    }
}

} // namespace
