// What the tests of the saver in the desktop's day share: a logind of their own (python3-dbusmock's
// template on a system bus of the test's own) with one session, which a test locks and unlocks.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PrivateBus.h"

class AMockLogind {
public:
    // A system bus of the test's own and logind's mock on it, with the session "c1" of seat0.
    AMockLogind();
    ~AMockLogind();
    AMockLogind(const AMockLogind&) = delete;
    AMockLogind& operator=(const AMockLogind&) = delete;

    bool Ready() const { return ready; }
    std::string Log() const;
    // The environment that points a program at this logind and its session.
    std::map<std::string, std::string> Environment() const;
    // Calls a method of the session without arguments (Lock, Unlock) or SetLockedHint.
    bool Call(const std::string& method);
    bool SetLockedHint(bool locked);

private:
    bool ready = false;
    ASystemBus bus; // ends after the mock
    std::unique_ptr<AChildProcess> mock;
    ABusConnection client;
};
