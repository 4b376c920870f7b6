#!/usr/bin/env bash
# Start-up time and peak memory of zov-oziror beside the floor (bench/floor_dialog.cpp: a bare Qt
# dialog with the same 24 widgets), on a bare Xvfb under one D-Bus session (without a session bus,
# Qt would start one of its own on every run). The runs alternate between the two programs; the
# first two of each are warm-up and not counted. Prints the medians and the ratios.
# Usage: bench/startup.sh [build-dir] [runs]      (runs: at least 20; default 25)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
runs=${2:-25}
probe=$build/bench/startup_probe
program=$build/zov-oziror
floor=$build/bench/floor_dialog

if [[ ${ZOV_STARTUP_INSIDE:-} == 1 ]]; then
  # Inside the D-Bus session, on the virtual display: measure.
  results=$(mktemp -d)
  for ((i = 0; i < runs + 2; i++)); do
    for who in program floor; do
      exe=$program
      [[ $who == floor ]] && exe=$floor
      line=$("$probe" --settle-ms 500 "$exe")
      ((i < 2)) || echo "$line" >>"$results/$who"
    done
  done
  median() { # column file
    sort -n -k"$1","$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  }
  for who in program floor; do
    printf '%s %s %s %s\n' "$who" "$(median 1 "$results/$who")" "$(median 2 "$results/$who")" "$(median 3 "$results/$who")"
  done
  rm -rf "$results"
  exit 0
fi

for file in "$probe" "$program" "$floor"; do
  [[ -x $file ]] || { echo "no $file: build the targets zov-oziror, floor_dialog and startup_probe first" >&2; exit 1; }
done
((runs >= 1)) || { echo "runs must be a positive number" >&2; exit 1; }

# A bare X server of its own (tests/e2e/xserver.sh: the server chooses a number no other server
# answers on, and keeps connections across its last client's leaving) and a private runtime
# directory (Qt warns without one).
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
summary=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" ZOV_STARTUP_INSIDE=1 \
  "$here/tests/e2e/xserver.sh" dbus-run-session -- "$0" "$build" "$runs" 2> >(grep -v "Failed to set fd limit" >&2))

read -r _ pmap ppaint prss <<<"$(grep '^program' <<<"$summary")"
read -r _ fmap fpaint frss <<<"$(grep '^floor' <<<"$summary")"
awk -v runs="$runs" -v pmap="$pmap" -v ppaint="$ppaint" -v prss="$prss" -v fmap="$fmap" -v fpaint="$fpaint" -v frss="$frss" 'BEGIN {
  printf "Start-up on a bare Xvfb, medians of %d runs each, from exec:\n", runs
  printf "  %-22s %12s %16s %16s\n", "", "window mapped", "first paint", "peak resident"
  printf "  %-22s %9.1f ms %13.1f ms %13.1f MiB\n", "zov-oziror", pmap, ppaint, prss / 1024
  printf "  %-22s %9.1f ms %13.1f ms %13.1f MiB\n", "floor (bare Qt dialog)", fmap, fpaint, frss / 1024
  printf "  %-22s %11.2fx %15.2fx %15.2fx\n", "ratio", pmap / fmap, ppaint / fpaint, prss / frss
  printf "Goals: first paint <= 1.15x the floor (%s), peak resident <= 1.10x the floor (%s)\n",
    (ppaint / fpaint <= 1.15) ? "met" : "MISSED", (prss / frss <= 1.10) ? "met" : "MISSED"
}'
