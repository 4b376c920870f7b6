#!/usr/bin/env bash
# The Windows program measured under Wine, each figure beside its floor, in one run:
#  1. the size of zov-oziror.exe stripped (a copy, with x86_64-w64-mingw32-strip), and as built;
#  2. start-up to the first painted window beside the floor (bench/floor_dialog_win32.cpp: Windows'
#     own dialog box from the same template, nothing of the framework), both stripped, watched from
#     outside by the Linux tree's start-up probe on the prefix's virtual X server. The runs
#     alternate between the two programs, each going first in every other round; the first two
#     rounds are warm-up and not counted. Wine maps a window as soon as it is shown and copies its
#     surface in, with the frame and the background alone, then each control as it is painted: the
#     window counts as painted at its last drawing before 200 ms without any (--quiet-ms). The
#     processor time is the program's process's own, to its end;
#  3. the conversions beside the C runtime's, and the first conversion in a year
#     (bench/conversion_bench_win32.cpp), in two Windows zones with summer time.
# One Wine prefix for all, made as the Windows tests make theirs (tests/wine/prefix.sh, with a
# virtual X server that chooses its own display number), its Wine server kept running throughout
# (wineserver -p), so that no run pays for the server's start.
# Usage: bench/windows.sh [build-dir] [build-win-dir] [runs]      (runs: default 25)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
build_win=$(cd "${2:-$here/build-win}" && pwd)
runs=${3:-25}
probe=$build/bench/startup_probe
programs=$build_win/tests/wine # the Windows test programs' folder, where the benchmarks lie too

for file in "$probe" "$build_win/zov-oziror.exe" "$programs"/{floor_dialog_win32,conversion_bench_win32,wine_launch}.exe; do
  [[ -f $file ]] || { echo "no $file: build the target startup_probe in $build, and $build_win with its tests and benchmarks (ZOV_BUILD_TESTS, ZOV_BENCH)" >&2; exit 1; }
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "runs must be a positive number" >&2; exit 1; }

work=$(mktemp -d)
state=$work/state
trap '"$here/tests/wine/prefix.sh" remove "$state"; rm -rf "$work"' EXIT

"$here/tests/wine/prefix.sh" create "$state" "$programs"
export WINEPREFIX WINEDEBUG=-all DISPLAY
WINEPREFIX=$(<"$state")
DISPLAY=:$(<"${WINEPREFIX%/p}/display")
# Both programs as a Windows user gets them (the .zip and the .msi hold the stripped program),
# beside the prefix, whose path is short.
stripped=${WINEPREFIX%/p}
x86_64-w64-mingw32-strip -o "$stripped/zov-oziror.exe" "$build_win/zov-oziror.exe"
x86_64-w64-mingw32-strip -o "$stripped/floor_dialog_win32.exe" "$programs/floor_dialog_win32.exe"

# 1. Size.
awk -v s="$(stat -c %s "$stripped/zov-oziror.exe")" -v b="$(stat -c %s "$build_win/zov-oziror.exe")" 'BEGIN {
  printf "zov-oziror.exe: %d bytes stripped (%.0f KiB; goal under 1 MB: %s), %d bytes as built\n\n",
    s, s / 1024, (s < 1000000) ? "met" : "MISSED", b
}'

# 2. Start-up.
wineserver -p
for ((i = 0; i < runs + 2; i++)); do
  order=(program floor)
  ((i % 2 == 0)) || order=(floor program)
  for who in "${order[@]}"; do
    exe=zov-oziror.exe
    [[ $who == floor ]] && exe=floor_dialog_win32.exe
    line=$("$probe" --unmanaged --quiet-ms 200 --settle-ms 200 wine "Z:${stripped//\//\\}\\$exe")
    ((i < 2)) || echo "$i $line" >>"$work/$who"
  done
done
median() { # column file
  sort -n -k"$1","$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
medians() { # file: the medians of its columns 2 to 5 on one line
  for c in 2 3 4 5; do median "$c" "$1"; done | tr '\n' ' '
}
read -r pmap ppaint prss pcpu <<<"$(medians "$work/program")"
read -r fmap fpaint frss fcpu <<<"$(medians "$work/floor")"
# Each round's two runs were a second apart: their ratio sees the same load on the machine.
awk 'NR == FNR { paint[$1] = $3; next } { print paint[$1] / $3 }' "$work/program" "$work/floor" >"$work/ratios"
awk -v runs="$runs" -v pmap="$pmap" -v ppaint="$ppaint" -v prss="$prss" -v pcpu="$pcpu" -v fmap="$fmap" \
  -v fpaint="$fpaint" -v frss="$frss" -v fcpu="$fcpu" -v paired="$(median 1 "$work/ratios")" 'BEGIN {
  printf "Start-up under Wine (one prefix, its server running), medians of %d runs each, from the exec of wine:\n", runs
  printf "  %-26s %13s %15s %15s %17s\n", "", "window mapped", "first painted", "peak resident", "processor time"
  printf "  %-26s %10.1f ms %12.1f ms %11.1f MiB %14.1f ms\n", "zov-oziror.exe", pmap, ppaint, prss / 1024, pcpu
  printf "  %-26s %10.1f ms %12.1f ms %11.1f MiB %14.1f ms\n", "floor (bare dialog box)", fmap, fpaint, frss / 1024, fcpu
  printf "  %-26s %12.2fx %14.2fx %14.2fx %16.2fx\n", "ratio of the medians", pmap / fmap, ppaint / fpaint, prss / frss, pcpu / fcpu
  printf "  %-26s %13s %14.2fx\n", "ratio per round, median", "", paired
  printf "Goal: first painted <= 1.10x the floor (%s)\n\n", (fpaint > 0 && ppaint / fpaint <= 1.10) ? "met" : "MISSED"
}'

# 3. Conversions, started as the Windows tests start their programs: TZ for Wine, which picks the
# Windows zone from it, and none on the Windows side (tests/wine/launch.cpp).
for zone in America/New_York Europe/Berlin; do
  echo "== Conversions, TZ=$zone for Wine"
  TZ=$zone "$here/tests/wine/run.sh" "$state" "$programs/wine_launch.exe" "$programs/conversion_bench_win32.exe"
  echo
done
