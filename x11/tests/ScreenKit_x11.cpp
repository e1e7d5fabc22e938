#include "x11/tests/ScreenKit_x11.h"

#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = AClock::now() + deadline;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (AClock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
}

AChildProcess::AChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment) {
    char name[] = "/tmp/zephirol-stderr-XXXXXX";
    const int errorFd = mkstemp(name);
    errorFile = name;

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (environment.count(entry.substr(0, entry.find('='))) == 0) {
            env.push_back(entry);
        }
    }
    for (const auto& [key, value] : environment) {
        if (!value.empty()) {
            env.push_back(key + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(errorFd);
}

AChildProcess::~AChildProcess() {
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::remove(errorFile.c_str());
}

void AChildProcess::Signal(int signal) const {
    kill(pid, signal);
}

std::optional<int> AChildProcess::WaitForExit(std::chrono::milliseconds deadline) {
    WaitFor(
        [this] {
            int s = 0;
            if (!status && waitpid(pid, &s, WNOHANG) == pid) {
                status = s;
            }
            return status.has_value();
        },
        deadline);
    return status;
}

bool AChildProcess::Running() {
    return !WaitForExit(0ms).has_value();
}

std::string AChildProcess::ErrorOutput() const {
    std::ifstream file(errorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

long AChildProcess::VoluntarySwitches() const {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

std::string AChildProcess::MemoryMaps() const {
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const char* HackProgram() {
    return ZEPHIROL_HACK;
}

int ACensus::CountOf(ABallColour colour) const {
    int n = 0;
    for (std::uint32_t p : rgb) {
        n += ColourClassOf(p) == colour;
    }
    return n;
}

int ACensus::CountRaw(std::uint32_t pixel) const {
    int n = 0;
    for (std::uint32_t p : raw) {
        n += p == pixel;
    }
    return n;
}

int ACensus::NotBlack() const {
    int n = 0;
    for (std::uint32_t p : rgb) {
        n += p != 0;
    }
    return n;
}

bool ACensus::ShowsAllFourColours(int atLeast) const {
    for (ABallColour c : {bcOrange, bcGreen, bcBlue, bcRed}) {
        if (CountOf(c) < atLeast) {
            return false;
        }
    }
    return true;
}

int ACensus::DifferencesFrom(const ACensus& other) const {
    if (other.rgb.size() != rgb.size()) {
        return static_cast<int>(rgb.size());
    }
    int n = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        n += rgb[i] != other.rgb[i];
    }
    return n;
}

namespace {

// A channel of a server pixel as 8 bits.
std::uint32_t Channel8(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0, bits = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    while (((mask >> (shift + bits)) & 1) != 0) {
        ++bits;
    }
    const std::uint32_t value = (pixel & mask) >> shift;
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

ATestScreen::ATestScreen() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) {
        std::fprintf(stderr, "no display \"%s\": run through with-xvfb.sh\n",
                     XDisplayName(nullptr));
        std::abort();
    }
    XSetErrorHandler(IgnoreErrors); // windows the hack destroys, reads of unmapped windows
}

ATestScreen::~ATestScreen() {
    XCloseDisplay(display);
}

Window ATestScreen::MakeWindow(int width, int height, unsigned long background, int depth) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int windowDepth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel;
    attributes.background_pixel = background;
    attributes.border_pixel = 0;
    XVisualInfo info;
    if (depth != 0 && XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
        visual = info.visual;
        windowDepth = depth;
        attributes.colormap =
            XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        mask |= CWColormap;
    } else if (depth != 0) {
        return 0;
    }
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height,
                                        0, windowDepth, InputOutput, visual, mask, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    WaitFor(
        [&] {
            XWindowAttributes a;
            return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
        },
        2000ms);
    return window;
}

std::optional<ACensus> ATestScreen::Read(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    ACensus census;
    census.width = attributes.width;
    census.height = attributes.height;
    const Visual* v = attributes.visual;
    for (int y = 0; y < census.height; ++y) {
        for (int x = 0; x < census.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            census.raw.push_back(static_cast<std::uint32_t>(p));
            census.rgb.push_back(Channel8(p, v->red_mask) << 16 | Channel8(p, v->green_mask) << 8 |
                                 Channel8(p, v->blue_mask));
        }
    }
    XDestroyImage(image);
    return census;
}

std::optional<ACensus> ATestScreen::ReadUntil(Window window,
                                              const std::function<bool(const ACensus&)>& done,
                                              std::chrono::milliseconds deadline) {
    std::optional<ACensus> last;
    WaitFor(
        [&] {
            last = Read(window);
            return last && done(*last);
        },
        deadline);
    return last && done(*last) ? last : std::nullopt;
}

Window ATestScreen::FindByName(const std::string& name) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            if (XFetchName(display, children[i], &title) && title != nullptr) {
                if (name == title) {
                    found = children[i];
                }
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

std::string HexId(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}
