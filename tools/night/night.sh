#!/usr/bin/env bash
# A night in minutes: each real program through a compressed night, sampled for what it holds,
# and judged by one rule (tools/night/GrowthRule.h): after the warm-up every sample stays flat,
# less than 64 KiB more per simulated hour and per real hour (frames are not compressed), and no
# object more, a count that rises twice.
#   tools/night/night.sh SECONDS [PROGRAM...]     (make night NIGHT_SECONDS=... NIGHT_PROGRAMS=...)
# PROGRAM is one of the entries below (all by default), run one after another; SECONDS is each
# one's night. A simulated hour is 60 s of the run (--hour-seconds): the stimuli come every
# half second, each kind at least 12 times a simulated hour, about 60 times a busy night's rate.
# The samples go to build/night/PROGRAM.csv, what each night said to build/night/PROGRAM.log.
#
# One entry is one program: how it is started, its stimuli and its samples all live in its night
# program.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [saver|layouts|x11|wayland]..." >&2
    exit 2
fi
seconds=$1
shift
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(saver layouts x11 wayland)
out=$root/build/night
mkdir -p "$out"

# The Windows saver under Wine, full screen on two monitors side by side.
night_saver() {
    "$root/tools/monitors-run.sh" 1920x1080+0+0,1280x1024+1920+0 \
        "$root/build/win64/tools/night/SaverNight.exe" --seconds "$seconds" --csv "Z:$out/saver.csv"
}
# The saver's scenes in the night's own process, on monitors of its own that change: removed,
# added, resized, while the display is on and while it is off.
night_layouts() {
    "$root/tools/monitors-run.sh" 1920x1080+0+0,1280x1024+1920+0 \
        "$root/build/win64/tools/night/LayoutNight.exe" --seconds "$seconds" \
        --csv "Z:$out/layouts.csv"
}
# The X11 display mode on a virtual screen, on a window the night resizes, exposes and maps; its
# heap in use comes from a sampler the night preloads into it.
night_x11() {
    "$root/tools/with-xvfb.sh" -screen 0 1280x1024x24 -- \
        "$root/build/native/tools/night/hack_night" --seconds "$seconds" --csv "$out/x11.csv"
}
# The Wayland display mode on a sway whose outputs are windows on a headless sway: outputs added,
# rescaled and removed.
night_wayland() {
    "$root/build/native/tools/night/wayland_night" --seconds "$seconds" --csv "$out/wayland.csv"
}

failed=()
for program in "${programs[@]}"; do
    if ! declare -F "night_$program" >/dev/null; then
        echo "night: no program '$program' (saver, layouts, x11, wayland)" >&2
        exit 2
    fi
    echo "=== night of $program: $seconds s"
    "night_$program" 2>&1 | tee "$out/$program.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || failed+=("$program")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "night: NOT FLAT: ${failed[*]}"
    exit 1
fi
echo "night: flat: ${programs[*]}"
