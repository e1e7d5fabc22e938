#!/usr/bin/env bash
# sanitized-run.sh REPORTS -- COMMAND... — runs COMMAND (the sanitized build's tests) and fails
# when any sanitizer reported anything, also in a program whose exit status nobody reads (one a
# test started, a hack the daemon started): every report goes into the folder REPORTS, which is
# emptied first and must be empty afterwards. The reports are printed on standard error and the
# status is 1; without reports it is COMMAND's own.
#
# The options below are set here; a test preset that sets its own (ctest --preset
# native-sanitized does) must keep them and name the same folder.
set -u
if [ $# -lt 3 ] || [ "$2" != -- ]; then
    echo "usage: $0 REPORTS -- COMMAND..." >&2
    exit 2
fi
reports=$1
shift 2

# Writable by every user: tests run some programs as another user.
mkdir -p "$reports" && chmod 1777 "$reports" || exit 2
reports=$(cd "$reports" && pwd) || exit 2
rm -f "$reports"/* || exit 2

# GCC's UndefinedBehaviorSanitizer, beside AddressSanitizer, writes its reports on standard error
# whatever log_path says: it aborts instead (abort_on_error), and AddressSanitizer writes the
# abort, with the stack through the check that failed, into the folder (handle_abort). The last
# setting in an options string wins over any before it.
# Allocations are traced through libraries built without frame pointers (libwayland's proxies),
# so that a report names the project's code that asked for them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_abort=1:fast_unwind_on_malloc=0:log_path=$reports/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}abort_on_error=1:log_path=$reports/ubsan"
# What libraries outside the project hold until they end is theirs to report, not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt"

"$@"
status=$?

shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
    tail -v -n +1 "${found[@]}" >&2
    echo "FAILED: ${#found[@]} sanitizer report(s) in $reports (above)" >&2
    exit 1
fi
exit $status
