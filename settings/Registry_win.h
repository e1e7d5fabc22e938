// ARegistry: a small class over the Win32 registry API for the settings record.
// Every operation reports failure as a value the caller must look at; nothing throws.
// A key path that begins with a backslash starts at the root key (the backslash is dropped).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

class ARegistry {
public:
    explicit ARegistry(HKEY root = HKEY_CURRENT_USER) : rootKey(root) {}
    ~ARegistry() { CloseKey(); }
    ARegistry(const ARegistry&) = delete;
    ARegistry& operator=(const ARegistry&) = delete;

    // Opens an existing key with KEY_READ; never creates it.
    bool OpenKeyReadOnly(const std::string& path);
    // Opens the key with KEY_ALL_ACCESS, creating it and any missing key on its path.
    bool OpenKeyForWriting(const std::string& path);
    // Releases the key handle (no forced flush). Safe to call when nothing is open.
    void CloseKey();
    bool IsOpen() const { return currentKey != nullptr; }

    // Empty when the value is missing, is not REG_DWORD, or its data does not fit in four bytes.
    std::optional<int> ReadInteger(const char* name) const;
    // ReadInteger, then true for any non-zero value.
    std::optional<bool> ReadBool(const char* name) const;
    bool WriteInteger(const char* name, int value) const;
    // Writes 1 for true, 0 for false.
    bool WriteBool(const char* name, bool value) const;

private:
    static std::string RelativePath(const std::string& path);

    HKEY rootKey;
    HKEY currentKey = nullptr;
};
