#include "settings/SettingsStore_win.h"

#include "settings/Registry_win.h"

namespace {

bool WriteIntoKey(const ARegistry& key, const char* name, int value) {
    return key.WriteInteger(name, value);
}

// Runs `rule` over the key opened for reading; `fallback` (the defaults) when it does not open.
// The registry object closes the key when it goes out of scope, whatever happened.
template <typename Settings, typename Rule>
Settings LoadWith(const std::string& keyPath, Rule rule) {
    ARegistry registry;
    if (!registry.OpenKeyReadOnly(keyPath)) {
        return Settings{};
    }
    return rule([&registry](const char* name) { return registry.ReadInteger(name); });
}

} // namespace

StoreValueWriter storeWriteValue = WriteIntoKey;

DisplaySettings LoadDisplaySettings(const std::string& keyPath) {
    return LoadWith<DisplaySettings>(
        keyPath, [](const SettingsValueReader& read) { return ReadDisplaySettings(read); });
}

BallSettings LoadBallSettings(const std::string& keyPath, const RandomBallCount& drawCount) {
    return LoadWith<BallSettings>(keyPath, [&drawCount](const SettingsValueReader& read) {
        return ReadBallSettings(read, drawCount);
    });
}

DialogSettings LoadDialogSettings(const std::string& keyPath) {
    return LoadWith<DialogSettings>(
        keyPath, [](const SettingsValueReader& read) { return ReadDialogSettings(read); });
}

bool StoreDialogSettings(const DialogSettings& settings, const std::string& keyPath) {
    ARegistry registry;
    if (!registry.OpenKeyForWriting(keyPath)) {
        return false;
    }
    return WriteDialogSettings(
        [&registry](const char* name, int value) { return storeWriteValue(registry, name, value); },
        settings);
}
