// An ordinary system user for on-screen tests that run as root: programs that refuse root (the
// screen saver daemon starts no hacks for it, a headless sway will not start) run as this user.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct ATestUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user `zephirol-e2e`, made when missing; empty when it cannot be made. Tests that run at the
// same time may both find it missing: whichever makes it, both get it.
std::optional<ATestUser> TestUser();
