// The platform's half of the display-mode list: the display's modes and its current mode as the
// display driver reports them (EnumDisplaySettingsA), for the rules of DisplayModeList.h.
#pragma once

#include <cstdint>
#include <optional>

#include "settings/DisplayModeList.h"

// Mode number n of the display in use, with the result of a test change to it (CDS_TEST: the
// display stays as it is); empty when there is no mode n.
std::optional<ATestedMode> ReadDriverMode(std::uint32_t n);

// The display's current mode; empty when it cannot be read.
std::optional<ADisplayMode> ReadCurrentMode();
