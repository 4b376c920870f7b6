# shellcheck shell=bash
# Sourced first, with the script's arguments, by a script that talks AT-SPI: AT-SPI needs a session
# bus, so the script runs again on one of its own (dbus-run-session), which ends with it.

# Under the sanitizers, libdbus's allocations need full stacks to be told apart (see
# scripts/lsan-suppressions.txt).
[[ -z ${ASAN_OPTIONS:-} || $ASAN_OPTIONS == *fast_unwind_on_malloc=0* ]] \
    || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
if [[ -z ${ZOV_E2E_OWN_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is missing (scripts/setup installs it)" >&2; exit 1; }
    exec env ZOV_E2E_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
