#include "linux/tests/TestUser.h"

#include <pwd.h>

#include "linux/tests/ChildProcess.h"

namespace {

constexpr const char* TEST_USER = "zephirol-e2e";

std::optional<ATestUser> Existing() {
    const passwd* user = getpwnam(TEST_USER);
    if (user == nullptr) {
        return std::nullopt;
    }
    return ATestUser{TEST_USER, user->pw_uid, user->pw_gid};
}

} // namespace

std::optional<ATestUser> TestUser() {
    std::optional<ATestUser> user;
    // useradd fails while another one holds the user files' lock; it is tried again until the
    // user is there.
    WaitFor(
        [&] {
            user = Existing();
            if (!user) {
                RunToEnd({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell",
                          "/usr/sbin/nologin", TEST_USER});
                user = Existing();
            }
            return user.has_value();
        },
        20s);
    return user;
}
