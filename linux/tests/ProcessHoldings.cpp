/*
 * Reads what a live process holds from its Linux /proc files: one status field in bytes, the
 * number of open descriptors, and the number of mapping lines that name a path. The functions
 * share no state, and each returns -1 when its file cannot be read.
 */
#include "linux/tests/ProcessHoldings.h"

#include <dirent.h>

#include <cstring>
#include <fstream>

double StatusBytes(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // The colon test stops "VmRSS" from matching a longer field name. For "VmRSS:  1234 kB",
        // stod skips the spaces and stops at " kB", giving 1234 * 1024 = 1263616.
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::stod(line.substr(length + 1)) * 1024.0;
        }
    }
    return -1.0;
}

double OpenDescriptors(pid_t pid) {
    DIR* folder = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (folder == nullptr) {
        return -1.0;
    }
    double count = 0;
    while (const dirent* entry = readdir(folder)) {
        // This skips "." and "..", since descriptor entries are plain numbers.
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(folder);
    return count;
}

double MappingsNamed(pid_t pid, const std::string& name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (!maps) {
        return -1.0;
    }
    double count = 0;
    std::string line;
    while (std::getline(maps, line)) {
        // Each matching line counts, so a file mapped in several ranges adds one per range.
        count += line.find(name) != std::string::npos ? 1 : 0;
    }
    return count;
}
