// RunMode: the one mode a process of the saver serves, chosen by its command line.
#pragma once

#include <cstdint>

enum RunMode : std::uint8_t {
    rmConfigure = 0,      // settings dialog
    rmPreview = 1,        // draw inside the given parent window (display control panel's preview)
    rmFullScreen = 2,     // the real screen-saver run
    rmTestWindow = 3,     // a test run in a captioned 640 x 480 window
    rmChangePassword = 4, // change the Windows 95/98/Me screen-saver password
};
