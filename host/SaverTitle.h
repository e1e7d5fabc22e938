// The saver's title: the caption of its test window and the title of the configuring mode's
// application window (the entry a task bar shows).
#pragma once

inline constexpr const char* SAVER_TITLE = "The Zephirol Screen Saver";
