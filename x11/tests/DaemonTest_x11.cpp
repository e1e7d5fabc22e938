// End to end with the real screen saver daemon (Debian's xscreensaver) on a virtual screen: when
// the daemon activates, it starts the display mode on its own window and the screen shows moving
// balls; when it deactivates, the display mode ends. The daemon refuses to start hacks as root,
// so as root the test runs it as an ordinary user of its own (made here if missing).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "linux/tests/TestUser.h"
#include "x11/HackOptions.h"
#include "x11/tests/ScreenKit_x11.h"

namespace fs = std::filesystem;

namespace {

// The processes whose program is `path`.
std::vector<pid_t> ProcessesOf(const fs::path& path) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == path) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

std::string EnvironmentValue(pid_t pid, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        if (entry.rfind(name + "=", 0) == 0) {
            return entry.substr(name.size() + 1);
        }
    }
    return "";
}

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        asRoot = geteuid() == 0;
        if (asRoot) {
            const auto user = TestUser();
            ASSERT_TRUE(user.has_value()) << "cannot make the test's user";
            userName = user->name;
            uid = user->uid;
            gid = user->gid;
        }
        // A home of its own with the daemon's settings, and a copy of the hack it can read
        // wherever the build lies.
        char folder[] = "/tmp/zephirol-daemon-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home = folder;
        hack = home / "zephirol";
        fs::copy_file(HackProgram(), hack);
        std::ofstream settings(home / ".xscreensaver");
        settings << "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\n"
                    "unfade: False\ndpmsEnabled: False\ntimeout: 1:00:00\n"
                    "programs: "
                 << hack.string() << " --root\n";
        settings.close();
        if (asRoot) {
            for (const fs::path& p : {home, home / ".xscreensaver", hack}) {
                ASSERT_EQ(chown(p.c_str(), uid, gid), 0);
            }
        }
        fs::permissions(home,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }

    void TearDown() override {
        if (daemon) {
            RunToEnd(AsDaemonUser({"xscreensaver-command", "-exit"}), 10s);
            daemon->WaitForExit(5s);
        }
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // A command as the daemon's user, with the daemon's plain environment; the sanitizers'
    // settings of a sanitized build pass on, so that the hacks it starts report where the
    // test's own programs do.
    std::vector<std::string> AsDaemonUser(const std::vector<std::string>& command) const {
        std::vector<std::string> full;
        if (asRoot) {
            full = {"/usr/sbin/runuser", "-u", userName, "--"};
        }
        full.insert(full.end(),
                    {"/usr/bin/env", "-i", "HOME=" + home.string(),
                     "DISPLAY=" + std::string(getenv("DISPLAY")), "PATH=/usr/bin:/bin"});
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = getenv(name)) {
                full.push_back(std::string(name) + "=" + value);
            }
        }
        full.insert(full.end(), command.begin(), command.end());
        return full;
    }

    void StartDaemon() {
        const auto command = AsDaemonUser({"xscreensaver", "-no-splash", "-verbose"});
        daemon = std::make_unique<AChildProcess>(
            command[0], std::vector<std::string>{command.begin() + 1, command.end()});
        ASSERT_TRUE(daemon->Started());
        // Ready once it answers.
        ASSERT_TRUE(WaitFor(
            [&] {
                return RunToEnd(AsDaemonUser({"xscreensaver-command", "-time"}), 5s) == 0;
            },
            20s))
            << "the daemon did not come up: " << daemon->ErrorOutput();
    }

    bool asRoot = false;
    std::string userName;
    uid_t uid = 0;
    gid_t gid = 0;
    fs::path home;
    fs::path hack;
    std::unique_ptr<AChildProcess> daemon;
    ATestScreen screen;
};

TEST_F(DaemonTest, ActivationStartsItOnTheDaemonsWindowAndDeactivationEndsIt) {
    StartDaemon();
    ASSERT_TRUE(ProcessesOf(hack).empty());
    ASSERT_EQ(RunToEnd(AsDaemonUser({"xscreensaver-command", "-activate"})), 0);

    std::vector<pid_t> running;
    ASSERT_TRUE(WaitFor([&] { return !(running = ProcessesOf(hack)).empty(); }, 20s))
        << "the daemon started no zephirol: " << daemon->ErrorOutput();
    ASSERT_EQ(running.size(), 1u) << "one screen, one hack";
    const pid_t pid = running[0];

    // It draws on the window the daemon made for it, the size of the screen.
    const auto window = ParseWindowId(EnvironmentValue(pid, "XSCREENSAVER_WINDOW").c_str());
    ASSERT_TRUE(window.has_value()) << "no XSCREENSAVER_WINDOW in the hack's environment";
    const auto drawn = screen.ReadUntil(
        *window, [](const ACensus& c) { return c.ShowsAllFourColours(); }, 10s);
    ASSERT_TRUE(drawn.has_value()) << "no balls on the daemon's window";
    const Screen* s = DefaultScreenOfDisplay(screen.Connection());
    EXPECT_EQ(drawn->width, WidthOfScreen(s));
    EXPECT_EQ(drawn->height, HeightOfScreen(s));

    // And the screen shows them, moving.
    const Window root = DefaultRootWindow(screen.Connection());
    const auto first = screen.ReadUntil(
        root, [](const ACensus& c) { return c.ShowsAllFourColours(); }, 5s);
    ASSERT_TRUE(first.has_value()) << "the screen shows no balls";
    std::this_thread::sleep_for(300ms);
    const auto later = screen.Read(root);
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(later->DifferencesFrom(*first), 100) << "the balls on the screen do not move";

    ASSERT_EQ(RunToEnd(AsDaemonUser({"xscreensaver-command", "-deactivate"})), 0);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(hack).empty(); }, 10s))
        << "zephirol still runs after the daemon deactivated";
}

} // namespace
