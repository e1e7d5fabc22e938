// Helpers of the Windows tests (and of the Windows benchmark and soak) for the settings key in the
// real registry: its path as the Reg* functions take it, the value names, writing and reading
// REG_DWORD values, removing the key, and taking the right to write it away.
#pragma once

#include <windows.h>

#include <sddl.h>

#include <optional>
#include <utility>
#include <vector>

#include "settings/SettingsReaders.h"

// The settings key under HKEY_CURRENT_USER without its leading backslash.
inline constexpr const char* SETTINGS_SUBKEY = SETTINGS_KEY + 1;

// The eight values of the record, in the order in which the dialog writes them.
inline constexpr const char* SETTINGS_VALUE_NAMES[] = {"Width",  "Height", "Freq",   "CDepth",
                                                       "Number", "Speed",  "RndNum", "Span"};

inline bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Creates the key when needed and writes each value as REG_DWORD; false when any step failed.
inline bool WriteSettingsDwords(const std::vector<std::pair<const char*, DWORD>>& values) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool written = true;
    for (const auto& [name, data] : values) {
        written = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                 sizeof data) == ERROR_SUCCESS &&
                  written;
    }
    RegCloseKey(key);
    return written;
}

// The value when it exists and is a REG_DWORD; empty otherwise.
inline std::optional<DWORD> ReadSettingsDword(const char* name) {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                     &data, &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return std::nullopt;
    }
    return data;
}

// Removes the key with everything in it, also after DenySettingsWrites (which keeps DELETE).
inline void DeleteSettingsKey() {
    RegDeleteTreeA(HKEY_CURRENT_USER, SETTINGS_SUBKEY);
}

// Replaces the access list of the existing key by the one written in `sddl`.
inline bool SetSettingsKeyAccess(const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return false;
    }
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, WRITE_DAC, &key);
    if (status == ERROR_SUCCESS) {
        status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
        RegCloseKey(key);
    }
    LocalFree(descriptor);
    return status == ERROR_SUCCESS;
}

// The existing key stays readable but can no longer be opened for writing: everyone may read it,
// change its access list and delete it; nobody may set a value or make a subkey.
inline bool DenySettingsWrites() {
    return SetSettingsKeyAccess("D:P(A;;KRSDWD;;;WD)");
}

// Everyone may do everything with the key again.
inline bool AllowSettingsWrites() {
    return SetSettingsKeyAccess("D:P(A;;KA;;;WD)");
}
