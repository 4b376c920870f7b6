#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under Wine, in the prefix that
# prefix.sh made, through the launcher (launch.cpp), which gives the program the environment of a
# Windows session. TZ stays in Wine's own environment, from which Wine picks the Windows zone.
# Both programs are reached through the prefix's short link to their folder, on the prefix's own
# virtual X server (prefix.sh).
# Usage: run.sh STATE-FILE LAUNCHER PROGRAM [ARGUMENTS...]
set -euo pipefail
state=$1
launcher=$2
program=$3
shift 3
if [[ ! -s $state ]]; then
  echo "no Wine prefix ($state): run the test wine.prefix first (ctest does so for every Windows test)" >&2
  exit 1
fi
export WINEPREFIX
WINEPREFIX=$(<"$state")
export WINEDEBUG=-all
bin=${WINEPREFIX%/p}/bin
export DISPLAY
DISPLAY=:$(<"${WINEPREFIX%/p}/display")
cd "$bin"
# A fresh prefix maps drive Z: to /.
exec wine "$bin/${launcher##*/}" "Z:${bin//\//\\}\\${program##*/}" "$@"
