// Shared memory only with a server on this machine: which display names reach one.
#include <gtest/gtest.h>

#include "x11/DisplayName.h"

namespace {

TEST(IsLocalDisplayName, OnlyTheLocalSocket) {
    struct ACase {
        const char* name;
        bool local;
    };
    const ACase cases[] = {
        {":0", true},
        {":1.0", true},
        {":12", true},
        {"unix:0", true},
        {"unix:3.1", true},
        {"localhost:10.0", false}, // what ssh -X and -Y set
        {"127.0.0.1:0", false},
        {"otherhost:0", false},
        {"otherhost.example.org:1.0", false},
        {"[::1]:0", false},
        {"decnet::0", false},
        {"", false},
        {":", false},
        {"unix", false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsLocalDisplayName(c.name), c.local);
    }
}

} // namespace
