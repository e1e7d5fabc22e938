// The sanitizer gate (tools/sanitized-run.sh) on planted faults: it must fail and show the report
// for a heap overflow and for a double cast out of int's range, also when the faulty program's
// own status is lost (a program that starts it and ends well whatever it did); and it must pass
// a clean program, with that program's own status. The cast's report in the folder is the abort
// UndefinedBehaviorSanitizer ends with, its stack through the check's handler.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Starts the program given after it and ends with 0, whatever became of the program.
std::vector<std::string> StatusLost(const std::string& program) {
    return {"/bin/sh", "-c", "\"$0\"; exit 0", program};
}

struct AGateCase {
    const char* name;
    std::vector<std::string> command;
    bool staleReport; // a report of an earlier run lies in the folder before the run
    int expectedStatus;
    const char* reportText; // what the printed report must hold; null when none may be printed
};

struct AGateRun {
    int status = -1;
    std::string errorOutput;
    std::vector<std::string> reportsLeft;
};

// The gate with none of the sanitizers' options of this run: what it needs it must set itself.
AGateRun RunGate(const fs::path& reports, const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {reports.string(), "--"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    AChildProcess gate(SANITIZED_RUN_SCRIPT, arguments,
                       {{"ASAN_OPTIONS", ""}, {"UBSAN_OPTIONS", ""}});
    AGateRun run;
    if (!gate.Started()) {
        return run;
    }
    const std::optional<int> waitStatus = gate.WaitForExit(60s);
    if (waitStatus && WIFEXITED(*waitStatus)) {
        run.status = WEXITSTATUS(*waitStatus);
    }
    run.errorOutput = gate.ErrorOutput();
    for (const fs::directory_entry& entry : fs::directory_iterator(reports)) {
        run.reportsLeft.push_back(entry.path().filename().string());
    }
    return run;
}

TEST(SanitizedRun, FailsOnEveryReportAndPassesAClean) {
    const AGateCase cases[] = {
        {"a heap overflow", {PLANTED_HEAP_OVERFLOW}, false, 1, "heap-buffer-overflow"},
        {"a double cast out of int's range",
         {PLANTED_CAST_OVERFLOW},
         false,
         1,
         "__ubsan_handle_float_cast_overflow"},
        {"a heap overflow whose status is lost", StatusLost(PLANTED_HEAP_OVERFLOW), false, 1,
         "heap-buffer-overflow"},
        {"a cast out of range whose status is lost", StatusLost(PLANTED_CAST_OVERFLOW), false, 1,
         "__ubsan_handle_float_cast_overflow"},
        {"a clean program", {EXIT_STATUS}, false, 0, nullptr},
        {"a clean program that fails: its own status", {EXIT_STATUS, "3"}, false, 3, nullptr},
        {"a clean program after an earlier run's report", {EXIT_STATUS}, true, 0, nullptr},
    };
    const fs::path base = fs::path(::testing::TempDir()) / "sanitized-run-test";
    for (const AGateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path reports = base / std::to_string(&c - cases);
        fs::remove_all(reports);
        fs::create_directories(reports);
        if (c.staleReport) {
            std::ofstream(reports / "asan.1") << "ERROR: AddressSanitizer: of an earlier run\n";
        }

        const AGateRun run = RunGate(reports, c.command);

        EXPECT_EQ(run.status, c.expectedStatus) << run.errorOutput;
        if (c.reportText != nullptr) {
            EXPECT_NE(run.errorOutput.find(c.reportText), std::string::npos) << run.errorOutput;
            EXPECT_NE(run.errorOutput.find("FAILED"), std::string::npos) << run.errorOutput;
            EXPECT_FALSE(run.reportsLeft.empty()); // the reports stay to be read
        } else {
            EXPECT_EQ(run.errorOutput.find("FAILED"), std::string::npos) << run.errorOutput;
            EXPECT_TRUE(run.reportsLeft.empty());
        }
        fs::remove_all(reports);
    }
}

} // namespace
