#!/usr/bin/env bash
# The conversion benchmarks in three zones (the zone loads once per process), the first conversion
# in a year in two zone files and a rule string, then whether any conversion touches the file
# system after the first: strace -c counts the file system calls of a run of 1 conversion and of
# 100000; equal counts mean no call per conversion.
# Usage: bench/conversion.sh [build-dir]   (a build with ZOV_BENCH=ON, the default; not a sanitizer build)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
bench=$build/bench/conversion_bench
[[ -x $bench ]] || { echo "no $bench: build the target conversion_bench first" >&2; exit 1; }

run() {
  "$@" | grep -E '_median|^Ratios|/ BM_'
}
for zone in CST-8 Asia/Shanghai America/New_York; do
  echo "== TZ=$zone"
  TZ=$zone run "$bench"
  echo
done
first=$build/bench/first_conversion_bench
if [[ -x $first ]]; then
  for zone in America/New_York Europe/Berlin EST5EDT,M3.2.0,M11.1.0; do
    echo "== First conversion in a year, TZ=$zone"
    TZ=$zone "$first" | sed -n '/^First conversion/,$p'
    echo
  done
else
  echo "no $first: the first conversion in a year is not measured"
fi

echo "== TZ unset (the host's zone; the C library re-checks it on every mktime; for comparison only)"
env -u TZ "$bench" --benchmark_filter='Mktime|FromFields' | grep -E '_median'
echo

echo "== File system calls (open, stat, access, readlink, read, ...) for 1 and for 100000 conversions"
if ! command -v strace >/dev/null; then
  echo "strace is not installed (apt-get install strace): not checked"
  exit 0
fi
calls() {
  local log
  log=$(mktemp)
  "$@" strace -f -c -e trace=%file,read,pread64 -o "$log" "$bench" --loop "$kind" "$count" >/dev/null
  awk '$NF == "total" { print $4 }' "$log"
  rm -f "$log"
}
printf '%-12s %-18s %8s %8s  %s\n' kind TZ 1 100000 verdict
for zone in CST-8 Asia/Shanghai America/New_York unset; do
  if [[ $zone == unset ]]; then env=(env -u TZ); else env=(env "TZ=$zone"); fi
  for kind in from-fields format parse mktime localtime; do
    count=1 one=$(calls "${env[@]}")
    count=100000 many=$(calls "${env[@]}")
    case $kind in mktime | localtime) role="C library" ;; *) role="ours" ;; esac
    if [[ $one == "$many" ]]; then verdict="none after the first ($role)"; else verdict="$((many - one)) more ($role)"; fi
    printf '%-12s %-18s %8s %8s  %s\n' "$kind" "$zone" "$one" "$many" "$verdict"
  done
done
