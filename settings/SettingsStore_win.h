// The readers and the writer of the settings record against the real registry: each call opens
// the key, runs the rule of SettingsReaders.h over ARegistry and closes the key again. A key that
// does not open leaves every value at its default (or, for the writer, writes nothing).
#pragma once

#include <string>

#include "settings/SettingsReaders.h"

class ARegistry;

// Host, full-screen runs: the four display values.
DisplaySettings LoadDisplaySettings(const std::string& keyPath = SETTINGS_KEY);
// Scene: "Number", "Speed", "RndNum" with their checks (a true "RndNum" calls drawCount), then
// "Span".
BallSettings LoadBallSettings(const std::string& keyPath = SETTINGS_KEY,
                              const RandomBallCount& drawCount = DrawRandomBallCount);
// Dialog, when it is created: all eight with the all-read mark of the first seven.
DialogSettings LoadDialogSettings(const std::string& keyPath = SETTINGS_KEY);
// Dialog's OK: opens the key for writing (creating it) and writes all eight in order; false when
// the key did not open or a write failed (values written before the failure stay).
bool StoreDialogSettings(const DialogSettings& settings, const std::string& keyPath = SETTINGS_KEY);

// How StoreDialogSettings writes one value into the key it opened: ARegistry::WriteInteger. A
// test puts a failing write in its place to leave a record partly written, which the real
// registry does not do on demand once the key is open.
using StoreValueWriter = bool (*)(const ARegistry& key, const char* name, int value);
extern StoreValueWriter storeWriteValue;
