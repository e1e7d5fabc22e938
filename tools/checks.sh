# Sourced by the shell tests: `check "what" command...` runs the command quietly, reports it and
# returns its success;
# `checks_summary NAME` prints "NAME: N passed, N failed" and fails when one did.
# `version_quad 1.0.1` prints 1.0.1.0: a version as the version record holds it, in four parts.
checks_passed=0
checks_failed=0
check() {
    if "${@:2}" >/dev/null 2>&1; then
        echo "ok: $1"
        checks_passed=$((checks_passed + 1))
    else
        echo "FAILED: $1"
        checks_failed=$((checks_failed + 1))
        return 1
    fi
}
checks_summary() {
    echo "$1: $checks_passed passed, $checks_failed failed"
    [ "$checks_failed" -eq 0 ]
}
version_quad() {
    local quad=$1
    while [ "$(tr -cd . <<<"$quad" | wc -c)" -lt 3 ]; do quad+=.0; done
    echo "$quad"
}
