// Shows the settings dialog as the configuring mode does, for screenshots and trying it by hand.
// Arguments: an optional owner window handle (decimal), as /c:HWND would pass it.
#include <windows.h>

#include <cstdlib>

#include "settings/RunConfiguration_win.h"

int main(int argc, char** argv) {
    HWND owner = argc > 1 ? reinterpret_cast<HWND>(std::strtoull(argv[1], nullptr, 10)) : nullptr;
    RunConfiguration(owner);
    return 0;
}
