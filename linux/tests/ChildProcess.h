// What the Linux front ends' on-screen tests share to run programs: a child process with its own
// environment, its standard error kept, its end waited for; and waiting for a condition.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using AClock = std::chrono::steady_clock;

// Asks `condition` until it holds or `deadline` has passed, every few milliseconds; true when it
// held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

// A program run as a child process, its standard error kept in a file.
class AChildProcess {
public:
    // Starts `program` with `arguments`; `environment` adds to (or, with an empty value,
    // removes from) this process's environment.
    AChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment = {});
    // Ends the child (SIGKILL) if it still runs.
    ~AChildProcess();
    AChildProcess(const AChildProcess&) = delete;
    AChildProcess& operator=(const AChildProcess&) = delete;

    pid_t Pid() const { return pid; }
    bool Started() const { return pid > 0; }
    void Signal(int signal) const;
    // Waits up to `deadline` for the child to end; its wait status, or empty while it runs. It
    // wakes as the child ends (a process file descriptor), so the time it returns at measures
    // the child's end.
    std::optional<int> WaitForExit(std::chrono::milliseconds deadline);
    bool Running();
    std::string ErrorOutput() const;
    // What it wrote on standard error from byte `offset` on (a long output read as it grows).
    std::string ErrorOutputFrom(std::size_t offset) const;
    // Context switches the child has made of its own accord (it slept, or waited).
    long VoluntarySwitches() const;
    // The lines of /proc/PID/maps.
    std::string MemoryMaps() const;

private:
    pid_t pid = -1;
    int pidFd = -1;
    std::optional<int> status;
    std::string errorFile;
};

// Runs a command to its end; its exit status (-1 when it could not run or did not end in time).
int RunToEnd(const std::vector<std::string>& command, std::chrono::milliseconds deadline = 30s,
             const std::map<std::string, std::string>& environment = {});
