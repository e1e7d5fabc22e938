#!/usr/bin/env bash
# test-all.sh — what `make test` runs after the set-up: every build and every suite, in stages.
# The builds follow one another at low priority, each with every core; a suite starts as soon as
# the build it needs is there and runs beside the builds after it, at normal priority, so that
# the suites that mostly wait (on Wine, a virtual screen, a compositor, a night's stimuli) overlap
# the compiling instead of following it. Each stage's output goes to build/test-logs/STAGE.log;
# the log of a stage that failed is printed, and a table of the stages' times closes the run.
#   tools/test-all.sh        (JOBS=N for the builds' and suites' parallelism)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
# The tests run in the project's own environment whatever the caller's (see the Makefile).
own_env=(env -u WINEPREFIX -u DISPLAY -u LD_LIBRARY_PATH)
xvfb=(tools/with-xvfb.sh -screen 0 1920x1080x24 --)
# The builds yield to the suites: a suite that checks how fast something happens, or waits for a
# frame, gets a core when it asks for one.
build_cmd=(nice -n 15 cmake --build)
t0=$(date +%s.%N)

# stage NAME COMMAND...: runs COMMAND with its output in NAME's log; records when it started and
# ended and its status in NAME.status.
stage() {
    local name=$1
    shift
    local start end status
    start=$(date +%s.%N)
    echo "  start  $name"
    "$@" >"$logs/$name.log" 2>&1
    status=$?
    end=$(date +%s.%N)
    echo "$start $end $status" >"$logs/$name.status"
    if [ "$status" -eq 0 ]; then
        echo "  passed $name ($(elapsed "$start" "$end"))"
    else
        echo "  FAILED $name ($(elapsed "$start" "$end")): its log comes at the end"
    fi
    return "$status"
}
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { s = b - a; printf "%d:%02d", s / 60, s % 60 }'; }
# after STAGE... -- NAME COMMAND...: NAME in the background once every STAGE has passed; when one
# failed, NAME is skipped (and so fails too).
after() {
    local needs=()
    while [ "$1" != -- ]; do
        needs+=("$1")
        shift
    done
    shift
    local name=$1
    (
        for need in "${needs[@]}"; do
            while [ ! -f "$logs/$need.status" ]; do sleep 1; done
            if [ "$(cut -d' ' -f3 "$logs/$need.status")" != 0 ]; then
                echo "skipped: $need failed" >"$logs/$name.log"
                echo "0 0 skipped" >"$logs/$name.status"
                echo "  SKIPPED $name: $need failed"
                exit 1
            fi
        done
        stage "$@"
    ) &
}

# The sanitized suite through the gate that fails on any report of any program (see the
# Makefile's test-native).
sanitized_suite() {
    "${own_env[@]}" tools/sanitized-run.sh build/native-sanitized/sanitizer-reports -- \
        ctest --preset native-sanitized -j "$jobs" -LE 'package|night'
}
release_checks() {
    "${own_env[@]}" JOBS="$jobs" tools/test-dist.sh && "${own_env[@]}" "${xvfb[@]}" tools/test-signing.sh
}

echo "test-all: builds one after another, each suite as soon as its build is there"
# The Wine suite is the longest, so its build comes first.
stage build-win64 "${build_cmd[@]}" --preset win64 -j "$jobs"
# Two entries more than cores: most of a Wine entry's time is spent waiting (a night's minute, a
# window that must show, Wine starting), and the nights alone fill two places for minutes.
after build-win64 -- wine-suite "${own_env[@]}" "${xvfb[@]}" ctest --preset win64 -j $((jobs + 2))
# The plain native tree: the programs that ship and the tests that must run unsanitized (the
# package, how fast a program ends, the nights); the sanitized tree runs everything else.
stage build-native "${build_cmd[@]}" --preset native -j "$jobs" --target plain_checks
after build-native -- native-plain "${own_env[@]}" ctest --preset native -j "$jobs" \
    -L 'package|timing|night'
stage build-win32 "${build_cmd[@]}" --preset win32 -j "$jobs" --target Zephirol
after build-win64 build-native build-win32 -- release release_checks
# The fuzz targets before the sanitized tree: their short run then goes beside its build, and the
# run ends with the sanitized suite alone.
stage build-fuzz "${build_cmd[@]}" --preset fuzz -j "$jobs"
after build-fuzz -- fuzz "${own_env[@]}" ctest --preset fuzz -j "$jobs"
stage build-sanitized "${build_cmd[@]}" --preset native-sanitized -j "$jobs"
after build-sanitized -- sanitized-suite sanitized_suite
wait

# The logs of the stages that failed, whole, one after another.
for status_file in "$logs"/*.status; do
    name=$(basename "$status_file" .status)
    read -r _ _ status <"$status_file"
    if [ "$status" != 0 ] && [ "$status" != skipped ]; then
        echo
        echo "test-all: the log of $name ($logs/$name.log)"
        sed 's/^/    | /' "$logs/$name.log"
    fi
done

# The table: each stage's start and length from the start of the run, and its status.
echo
echo "test-all: stages (minutes:seconds from the start; length)"
failed=0
# In the order the stages started (a skipped one has the start 0, and comes first).
for name in $(for f in "$logs"/*.status; do
    echo "$(cut -d' ' -f1 "$f") $(basename "$f" .status)"
done | sort -n | cut -d' ' -f2); do
    read -r start end status <"$logs/$name.status"
    if [ "$status" = skipped ]; then
        printf '  %-16s skipped\n' "$name"
        failed=1
        continue
    fi
    [ "$status" = 0 ] || failed=1
    printf '  %-16s at %6s  %6s  %s\n' "$name" "$(elapsed "$t0" "$start")" \
        "$(elapsed "$start" "$end")" "$([ "$status" = 0 ] && echo passed || echo FAILED)"
done
echo "  all              $(elapsed "$t0" "$(date +%s.%N)")"
# One closing line for every ctest run together.
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     END { printf "test-all: %d passed, %d failed\n", total - failed, failed }' "$logs"/*.log
exit "$failed"
