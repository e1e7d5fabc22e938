#!/usr/bin/env bash
# with-xvfb.sh [SERVER_ARGUMENTS...] -- PROGRAM [ARGUMENTS...]
# Runs PROGRAM on a virtual screen of its own and ends the screen after it. Xvfb chooses a free
# display number itself (-displayfd), so that test programs started side by side (and other
# people's tests on the same machine) never race for one. PROGRAM's status is the script's.
# -noreset: a server that resets whenever its last client leaves refuses connections meanwhile,
# which the next test would run into. PROGRAM finds the server's process id in XVFB_PID.
set -u
server=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    server+=("$1")
    shift
done
[ $# -ge 2 ] || { echo "usage: $0 [SERVER_ARGUMENTS...] -- PROGRAM [ARGUMENTS...]" >&2; exit 2; }
shift
number_file=$(mktemp)
trap 'rm -f "$number_file"' EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset "${server[@]}" 3>"$number_file" 2>"$number_file.log" &
xvfb=$!
# The number comes once the server takes connections.
for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$number_file" ]; then
    echo "with-xvfb: Xvfb did not start within 10 s:" >&2
    cat "$number_file.log" >&2
    kill "$xvfb" 2>/dev/null
    rm -f "$number_file.log"
    exit 1
fi
rm -f "$number_file.log"
DISPLAY=":$(head -n 1 "$number_file")" XVFB_PID=$xvfb "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit "$status"
