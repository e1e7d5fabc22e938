/*
 * Keeps one registry key open at a time under the root chosen at construction, and reads or writes
 * DWORD values in it. Each open closes the previous key first, and a failed open leaves no key
 * open. Reads and writes fail without calling the API while no key is open. Booleans go through
 * the integer calls as 0 or 1.
 */
#include "settings/Registry_win.h"

std::string ARegistry::RelativePath(const std::string& path) {
    // "\\Software\\X" becomes "Software\\X"; an empty path stays empty.
    return (!path.empty() && path[0] == '\\') ? path.substr(1) : path;
}

bool ARegistry::OpenKeyReadOnly(const std::string& path) {
    CloseKey();
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, RelativePath(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    currentKey = key;
    return true;
}

bool ARegistry::OpenKeyForWriting(const std::string& path) {
    CloseKey();
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(rootKey, RelativePath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return false;
    }
    currentKey = key;
    return true;
}

void ARegistry::CloseKey() {
    if (currentKey != nullptr) {
        RegCloseKey(currentKey);
        currentKey = nullptr;
    }
}

std::optional<int> ARegistry::ReadInteger(const char* name) const {
    if (currentKey == nullptr) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD data = 0;
    // size is in and out: the call writes back the value's real length, which the check below
    // compares.
    DWORD size = sizeof data;
    // ERROR_MORE_DATA (longer than four bytes) and a missing value both land here.
    if (RegQueryValueExA(currentKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A four-byte value of another type, such as REG_BINARY, is rejected too.
    if (type != REG_DWORD || size != sizeof data) {
        return std::nullopt;
    }
    return static_cast<int>(data);
}

std::optional<bool> ARegistry::ReadBool(const char* name) const {
    std::optional<int> value = ReadInteger(name);
    if (!value) {
        return std::nullopt;
    }
    return *value != 0;
}

bool ARegistry::WriteInteger(const char* name, int value) const {
    if (currentKey == nullptr) {
        return false;
    }
    // Negative values keep their bits: -1 is stored as 0xFFFFFFFF.
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(currentKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool ARegistry::WriteBool(const char* name, bool value) const {
    return WriteInteger(name, value ? 1 : 0);
}
