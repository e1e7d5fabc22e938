// Preloaded by the X11 display mode's night into the program (LD_PRELOAD): the time of day in
// whole seconds (time()) stays where it was when the program started. The scenes' seeds come
// from it, so each time the night resizes the window back the program lays out the same scene,
// with the same balls, and holds the same heap: the heap in use then moves only with what the
// program keeps, not by the tens of kilobytes that balls of other sizes take.
#include <dlfcn.h>

#include <ctime>

namespace {

using ARealTime = time_t (*)(time_t*);

time_t Started() {
    static const time_t started = reinterpret_cast<ARealTime>(dlsym(RTLD_NEXT, "time"))(nullptr);
    return started;
}

} // namespace

extern "C" time_t time(time_t* result) {
    const time_t now = Started();
    if (result != nullptr) {
        *result = now;
    }
    return now;
}
