// What a compositor run by the tests owns: its process and its runtime folder, both gone after.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"

// Whether a client connecting to the compositor at `socket` (an absolute path) gets an answer:
// the compositor is up.
bool CompositorAnswers(const std::string& socket);

// The processes whose environment names `runtimeDir` as XDG_RUNTIME_DIR: the compositor and what
// it started.
std::vector<pid_t> ProcessesOfRuntimeDir(const std::string& runtimeDir);

// Ends `compositor` if it still runs (SIGTERM, then SIGKILL), waits for what it started to go,
// and removes `runtimeDir`; true when the compositor ended and nothing of its run is left.
bool EndCompositor(AChildProcess& compositor, const std::string& runtimeDir);
// The same for a run of several processes (a compositor and then its session bus), ended one
// after another in this order.
bool EndCompositor(const std::vector<AChildProcess*>& processes, const std::string& runtimeDir);
