/*
 * Runs helper programs for the on-screen tests and watches them. AChildProcess builds the child's
 * environment and argv, spawns the program with standard error sent to a temporary file, and opens
 * a pidfd so that waiting can sleep until the child ends. WaitForExit reaps the child and caches
 * its status; Running and the destructor rely on that cached status. The remaining readers read
 * the stderr file or the child's /proc entries by pid. WaitFor and RunToEnd are small helpers
 * built on the same clock.
 */
#include "linux/tests/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = AClock::now() + deadline;
    for (;;) {
        // The condition is checked before the deadline is, so a condition that already holds
        // returns true even with a zero deadline.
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

    // An inherited variable is dropped whenever `environment` names its key; the key is re-added
    // below only with a non-empty value, so an empty value removes it.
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
    // envp and argv point into the strings of `env` and `words`, which must stay alive and
    // unchanged until posix_spawn returns.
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
    } else {
        // On failure this stays -1, and WaitForExit then falls back to sleeping in 5 ms steps.
        pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own duplicate as stderr; the parent's descriptor is no longer needed.
    close(errorFd);
}

AChildProcess::~AChildProcess() {
    // The child is killed only when it has not been reaped yet; waitpid then reaps it, so no
    // zombie is left behind.
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (pidFd >= 0) {
        close(pidFd);
    }
    std::remove(errorFile.c_str());
}

void AChildProcess::Signal(int signal) const {
    kill(pid, signal);
}

std::optional<int> AChildProcess::WaitForExit(std::chrono::milliseconds deadline) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto end = AClock::now() + deadline;
    while (!status) {
        int s = 0;
        // Once the status is stored, later calls return it without calling waitpid again on a pid
        // that is already reaped.
        if (waitpid(pid, &s, WNOHANG) == pid) {
            status = s;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - AClock::now());
        if (left.count() <= 0) {
            break;
        }
        if (pidFd >= 0) {
            pollfd ready{pidFd, POLLIN, 0};
            // The pidfd becomes readable when the child exits, so the loop wakes at the exit and
            // then reaps it on the next pass.
            poll(&ready, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(left, 5ms));
        }
    }
    return status;
}

bool AChildProcess::Running() {
    // A zero deadline means a single non-blocking check.
    return !WaitForExit(0ms).has_value();
}

std::string AChildProcess::ErrorOutput() const {
    std::ifstream file(errorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string AChildProcess::ErrorOutputFrom(std::size_t offset) const {
    // Binary mode makes `offset` a plain byte count, matching the length of an earlier
    // ErrorOutput.
    std::ifstream file(errorFile, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

long AChildProcess::VoluntarySwitches() const {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        // This is a prefix test on each line; std::stol skips the tab after the colon. The result
        // is -1 when the line is missing or /proc cannot be read, for example after the child has
        // been reaped.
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

int RunToEnd(const std::vector<std::string>& command, std::chrono::milliseconds deadline,
             const std::map<std::string, std::string>& environment) {
    AChildProcess child(command[0], {command.begin() + 1, command.end()}, environment);
    const auto status = child.WaitForExit(deadline);
    // A child killed by a signal, or still running at the deadline, gives -1; in the second case
    // the destructor of `child` kills it.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}
