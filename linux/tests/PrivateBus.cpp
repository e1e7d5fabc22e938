/*
 * Starts a dbus-daemon through env -i with only the environment given, waits until its address
 * shows on its error output, and offers name checks and sd-bus connections to it. The two bus
 * kinds differ only in what they pass to Start: the session bus listens in the runtime folder, the
 * system bus in a fresh folder under /tmp whose configuration lets any user own and call any name.
 * Serves opens a new connection for each question.
 */
#include "linux/tests/PrivateBus.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

void APrivateBus::Start(const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"-i"};
    words.insert(words.end(), environment.begin(), environment.end());
    words.push_back("/usr/bin/dbus-daemon");
    words.insert(words.end(), arguments.begin(), arguments.end());
    // --print-address=2 writes the address to standard error, which ErrorOutput collects and the
    // wait below looks for; --nofork keeps the daemon as the child itself.
    words.insert(words.end(), {"--nofork", "--nopidfile", "--print-address=2"});
    // The daemon writes its address once it listens: the sign that it is up.
    daemon = std::make_unique<AChildProcess>("/usr/bin/env", words);
    if (!daemon->Started()) {
        return;
    }
    // Stops waiting early if the daemon exits; ready needs both the address seen and the daemon
    // still running, so one that printed its address and then died is not ready.
    ready = WaitFor(
        [&] {
            return !daemon->Running() || daemon->ErrorOutput().find(address) != std::string::npos;
        },
        10s);
    ready = ready && daemon->Running();
}

ASessionBus::ASessionBus(const std::string& runtimeDir) {
    // The address is set before Start, which looks for it in the daemon's output.
    address = "unix:path=" + runtimeDir + "/bus";
    Start({"HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir, "PATH=/usr/bin:/bin"},
          {"--session", "--address=" + address});
}

ASystemBus::ASystemBus() {
    char name[] = "/tmp/zephirol-system-bus-XXXXXX";
    // mkdtemp fills in the six X's in place; on failure folder stays empty, no daemon starts and
    // Ready stays false.
    if (mkdtemp(name) == nullptr) {
        return;
    }
    folder = name;
    address = "unix:path=" + folder + "/system_bus_socket";
    // A system bus, but anyone's: the tests' mocks own the services' names, and a program under
    // test may run as another user than the test.
    std::ofstream(folder + "/system.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>"
        << address
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    // The socket is made by the daemon: let every user reach the folder.
    std::filesystem::permissions(
        folder, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
        std::filesystem::perm_options::add);
    // PATH alone is passed, since env -i clears everything else.
    Start({"PATH=/usr/bin:/bin"}, {"--config-file=" + folder + "/system.conf"});
}

ASystemBus::~ASystemBus() {
    // The daemon ends before its folder and socket are removed.
    daemon.reset();
    if (!folder.empty()) {
        std::error_code error;
        // The error_code form reports a failed removal there instead of throwing, so the
        // destructor never throws.
        std::filesystem::remove_all(folder, error);
    }
}

std::string APrivateBus::Log() const {
    return daemon ? daemon->ErrorOutput() : "dbus-daemon did not start";
}

bool APrivateBus::Serves(const std::string& name) const {
    std::string failure;
    const ABusConnection connection = ConnectToBus(address, failure);
    if (!connection) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int called = sd_bus_call_method(connection.get(), "org.freedesktop.DBus",
                                          "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", &error, &reply, "s", name.c_str());
    // A failed call or an unreadable reply counts as not served, the same as a name nobody owns.
    const bool served = called >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0 && owned != 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return served;
}

void ABusDeleter::operator()(sd_bus* bus) const {
    // Flushes messages still queued before closing, so a last call is not lost.
    sd_bus_flush_close_unref(bus);
}

ABusConnection ConnectToBus(const std::string& address, std::string& failure) {
    sd_bus* bus = nullptr;
    int result = sd_bus_new(&bus);
    if (result >= 0) {
        result = sd_bus_set_address(bus, address.c_str());
    }
    if (result >= 0) {
        // Marks the connection as a client of a bus daemon, so sd_bus_start also registers it with
        // the daemon.
        result = sd_bus_set_bus_client(bus, 1);
    }
    if (result >= 0) {
        result = sd_bus_start(bus);
    }
    if (result < 0) {
        // sd-bus returns negative errno values, hence the minus.
        failure = "cannot connect to the bus at " + address + ": " + std::strerror(-result);
        // bus may still be null if sd_bus_new failed; sd_bus_unref accepts null.
        sd_bus_unref(bus);
        return nullptr;
    }
    return ABusConnection(bus);
}
