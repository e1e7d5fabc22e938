// The watch on the power supply against python3-dbusmock's UPower and power-profiles-daemon on a
// system bus of the test's own: it reads mains, battery, a low battery and power-saver at start,
// follows each change during a run (values sent, and a value named only as invalidated), takes a
// service that starts later and forgets one that ends, and is on mains, with nothing to wait on,
// without a bus or once the bus has gone.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "linux/PowerWatch.h"
#include "linux/tests/PowerServices.h"

namespace {

// DBUS_SYSTEM_BUS_ADDRESS for the watches made while this object lives.
class ASystemBusAddress {
public:
    // Keeps any value the variable had so the destructor can put it back; a variable that was
    // unset before is unset again rather than left empty.
    explicit ASystemBusAddress(const std::string& address) {
        if (const char* value = std::getenv(VARIABLE)) {
            before = value;
        }
        // The last argument 1 overwrites a value already there.
        setenv(VARIABLE, address.c_str(), 1);
    }
    ~ASystemBusAddress() {
        if (before) {
            setenv(VARIABLE, before->c_str(), 1);
        } else {
            unsetenv(VARIABLE);
        }
    }

private:
    static constexpr const char* VARIABLE = "DBUS_SYSTEM_BUS_ADDRESS";
    // Empty when the variable was not set before this object.
    std::optional<std::string> before;
};

// A frame loop's side of the watch, with nothing else to wait on: until `done` holds, or 10 s.
// `told` becomes true when Process said the readings changed.
bool RunUntil(APowerWatch& watch, const std::function<bool()>& done, bool* told = nullptr) {
    // done is checked before the deadline on each pass, so a condition that holds when time runs
    // out still counts.
    const auto end = AClock::now() + 10s;
    while (!done()) {
        if (AClock::now() >= end) {
            return false;
        }
        // With fd -1 poll ignores the entry and only sleeps; a MaxWait of -1 (no timer) would
        // block for ever, so every wait is capped at 50 ms.
        pollfd entry = watch.PollEntry();
        const int due = watch.MaxWait();
        poll(&entry, 1, due < 0 ? 50 : std::min(due, 50));
        // Process runs only when Due says the descriptor or the timer asks for it; told records
        // any pass that reported changed readings, not just the last one.
        if (watch.Due(entry) && watch.Process() && told != nullptr) {
            *told = true;
        }
    }
    return true;
}

// Names the state and the three readings it was made from, for the failure messages.
std::string Describe(const APowerWatch& watch) {
    const APowerReadings& r = watch.Readings();
    return std::string(PowerStateName(watch.State())) + " (on battery " +
           (r.onBattery ? "yes" : "no") + ", level " + std::to_string(r.warningLevel) +
           ", power-saver " + (r.powerSaver ? "yes" : "no") + ")";
}

TEST(PowerWatch, IsOnMainsWithNothingToWaitOnWithoutASystemBus) {
    // One address points to a socket that cannot exist, the other cannot be parsed at all; both
    // must leave the watch unconnected and on mains.
    for (const char* address : {"unix:path=/nonexistent/zephirol/system_bus_socket", "nonsense:"}) {
        SCOPED_TRACE(address);
        ASystemBusAddress pointed(address);
        APowerWatch watch;
        watch.AwaitFirstAnswers(1000);
        EXPECT_FALSE(watch.Connected());
        // Neither a descriptor nor a timer is left for a frame loop to wait on.
        EXPECT_EQ(watch.PollEntry().fd, -1);
        EXPECT_EQ(watch.MaxWait(), -1);
        EXPECT_FALSE(watch.Process());
        EXPECT_EQ(watch.State(), psMains);
    }
}

// Members are built in declaration order: services starts the bus and all three mocks before
// pointed sets the address, so every watch a test makes finds them; in destruction pointed
// restores the variable first.
class PowerWatchOnBus : public ::testing::Test {
protected:
    // Ends the test when the bus or any mock did not come up.
    void SetUp() override { ASSERT_TRUE(services.Ready()) << services.Failure(); }

    APowerServices services{{pwUPower, pwProfiles, pwNewerProfiles}};
    ASystemBusAddress pointed{services.Address()};
};

TEST_F(PowerWatchOnBus, ReadsTheStateAtStart) {
    struct ACase {
        const char* what;
        bool onBattery;
        std::uint32_t level;
        const char* profile;      // net.hadess.PowerProfiles
        const char* newerProfile; // org.freedesktop.UPower.PowerProfiles
        APowerState state;
    };
    // Each case sets all four properties before it makes a new watch, so nothing carries over from
    // the case before; the state comes only from what the watch reads at start. One profiles
    // service in power-saver is enough, whichever name it has.
    const ACase cases[] = {
        {"mains", false, 1, "balanced", "balanced", psMains},
        {"battery", true, 1, "balanced", "balanced", psBattery},
        {"battery in the performance profile", true, 1, "performance", "performance", psBattery},
        {"battery, level low", true, 3, "balanced", "balanced", psBatteryLow},
        {"battery, level critical", true, 4, "balanced", "balanced", psBatteryLow},
        {"battery, level action", true, 5, "balanced", "balanced", psBatteryLow},
        {"a low level on mains", false, 4, "balanced", "balanced", psMains},
        {"power-saver", false, 1, "power-saver", "balanced", psPowerSaver},
        {"power-saver under the newer name only", false, 1, "balanced", "power-saver",
         psPowerSaver},
        {"power-saver on a low battery", true, 4, "power-saver", "power-saver", psPowerSaver},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        // The && stops at the first refused setter, whose reason Failure then gives.
        ASSERT_TRUE(services.SetOnBattery(c.onBattery) && services.SetWarningLevel(c.level) &&
                    services.SetProfile(pwProfiles, c.profile) &&
                    services.SetProfile(pwNewerProfiles, c.newerProfile))
            << services.Failure();
        APowerWatch watch;
        ASSERT_TRUE(watch.Connected());
        watch.AwaitFirstAnswers(10000);
        EXPECT_EQ(watch.State(), c.state) << Describe(watch);
        // The level is checked as well, since on mains or in power-saver it does not show in the
        // state.
        EXPECT_EQ(watch.Readings().warningLevel, c.level);
    }
}

TEST_F(PowerWatchOnBus, FollowsEachChangeDuringARun) {
    struct AStep {
        const char* what;
        std::function<bool(APowerServices&)> change;
        APowerState state;
    };
    // Steps build on one another: "on mains, the level left" keeps level 5, so going on battery by
    // name only later reads as psBatteryLow, not psBattery.
    const AStep steps[] = {
        {"on battery", [](APowerServices& s) { return s.SetOnBattery(true); }, psBattery},
        {"level low", [](APowerServices& s) { return s.SetWarningLevel(3); }, psBatteryLow},
        {"level none", [](APowerServices& s) { return s.SetWarningLevel(1); }, psBattery},
        {"level action", [](APowerServices& s) { return s.SetWarningLevel(5); }, psBatteryLow},
        {"on mains, the level left", [](APowerServices& s) { return s.SetOnBattery(false); },
         psMains},
        {"power-saver", [](APowerServices& s) { return s.SetProfile(pwProfiles, "power-saver"); },
         psPowerSaver},
        {"balanced", [](APowerServices& s) { return s.SetProfile(pwProfiles, "balanced"); },
         psMains},
        {"power-saver under the newer name",
         [](APowerServices& s) { return s.SetProfile(pwNewerProfiles, "power-saver"); },
         psPowerSaver},
        {"balanced under the newer name",
         [](APowerServices& s) { return s.SetProfile(pwNewerProfiles, "balanced"); }, psMains},
        {"on battery at the level left, told by name only",
         [](APowerServices& s) { return s.SetOnBatteryNamingItOnly(true); }, psBatteryLow},
        {"on mains, told by name only",
         [](APowerServices& s) { return s.SetOnBatteryNamingItOnly(false); }, psMains},
    };
    // Level 1 with OnBattery false and both profiles balanced reads as mains, the state the first
    // step starts from.
    ASSERT_TRUE(services.SetWarningLevel(1));
    APowerWatch watch;
    watch.AwaitFirstAnswers(10000);
    ASSERT_EQ(watch.State(), psMains) << Describe(watch);
    for (const AStep& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change(services)) << services.Failure();
        bool told = false;
        // Each step must reach its state through the watch's own loop within 10 s, and Process
        // must have said the readings changed on the way.
        EXPECT_TRUE(RunUntil(
            watch, [&] { return watch.State() == step.state; }, &told))
            << "still " << Describe(watch) << " 10 s later";
        EXPECT_TRUE(told) << "Process did not say the readings changed";
    }
    // After every change the watch must still hold its bus connection.
    EXPECT_TRUE(watch.Connected());
}

TEST(PowerWatch, TakesAServiceThatStartsLaterAndForgetsOneThatEnds) {
    // An empty list starts the bus alone: the watch connects with no service there and reads
    // mains.
    APowerServices services{{}};
    ASSERT_TRUE(services.Ready()) << services.Failure();
    ASystemBusAddress pointed(services.Address());
    APowerWatch watch;
    watch.AwaitFirstAnswers(10000);
    ASSERT_TRUE(watch.Connected());
    EXPECT_EQ(watch.State(), psMains);

    struct AStep {
        const char* what;
        std::function<bool()> change;
        APowerState state;
    };
    // Each service ends before the next starts, so each state comes from one service alone.
    const AStep steps[] = {
        // Read when it takes its name: no signal tells of its OnBattery.
        {"UPower starts on battery",
         [&] { return services.Start(pwUPower, R"({"OnBattery": true})"); }, psBattery},
        {"UPower ends",
         [&] {
             services.Stop(pwUPower);
             return true;
         },
         psMains},
        {"power-profiles-daemon starts in power-saver",
         [&] { return services.Start(pwProfiles, R"({"ActiveProfile": "power-saver"})"); },
         psPowerSaver},
        {"power-profiles-daemon ends",
         [&] {
             services.Stop(pwProfiles);
             return true;
         },
         psMains},
        {"the newer name starts, then goes into power-saver",
         [&] {
             // The newer name's mock starts balanced, so the profile set after it is a change the
             // watch must follow.
             return services.Start(pwNewerProfiles) &&
                    services.SetProfile(pwNewerProfiles, "power-saver");
         },
         psPowerSaver},
        {"the newer name ends",
         [&] {
             services.Stop(pwNewerProfiles);
             return true;
         },
         psMains},
    };
    for (const AStep& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change()) << services.Failure();
        EXPECT_TRUE(RunUntil(watch, [&] { return watch.State() == step.state; }))
            << "still " << Describe(watch) << " 10 s later";
    }
}

// The bus ends while the watch runs on battery: back to mains, and nothing left to wait on (a
// descriptor at its end would wake the loop for ever).
TEST_F(PowerWatchOnBus, IsOnMainsWithNothingToWaitOnOnceTheBusHasGone) {
    ASSERT_TRUE(services.SetOnBattery(true)) << services.Failure();
    APowerWatch watch;
    watch.AwaitFirstAnswers(10000);
    ASSERT_EQ(watch.State(), psBattery) << Describe(watch);
    // The daemon is sent SIGTERM and must have exited within 5 s before the watch runs on.
    services.BusDaemon()->Signal(SIGTERM);
    ASSERT_TRUE(services.BusDaemon()->WaitForExit(5s).has_value());
    // The watch must see the connection gone within RunUntil's 10 s.
    EXPECT_TRUE(RunUntil(watch, [&] { return !watch.Connected(); }));
    EXPECT_EQ(watch.State(), psMains);
    EXPECT_EQ(watch.PollEntry().fd, -1);
    EXPECT_EQ(watch.MaxWait(), -1);
}

} // namespace
