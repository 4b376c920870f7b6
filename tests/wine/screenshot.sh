#!/usr/bin/env bash
# The pictures of the Windows program in docs/: the main dialog after converting 2011-01-01
# 00:00:00 in Asia/Shanghai, under Wine, at 96 dpi (docs/windows.png) and at 144 dpi, Windows'
# 150 % (docs/windows-144dpi.png). Each is cut from the prefix's virtual X server to the dialog's
# place, which the e2e driver's pose reports (Screenshot.AfterAConversion). Not a test.
# Usage: tests/wine/screenshot.sh BUILD-DIR   (the Windows tree, built)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
docs=$here/../../docs
build=$(cd "$1" && pwd)
bin=$build/tests/wine
work=$(mktemp -d /tmp/zs.XXXXXX)
state=$work/prefix
trap '"$here/prefix.sh" remove "$state"; rm -rf "$work"' EXIT
"$here/prefix.sh" create "$state" "$bin"
prefix=$(<"$state")
display=:$(<"${prefix%/p}/display")

shoot() {
  local out=$1
  rm -f "$work/ready" "$work/taken"
  TZ=Asia/Shanghai ZOV_SCREENSHOT="Z:${work//\//\\}" \
    "$here/run.sh" "$state" "$bin/wine_launch.exe" "$bin/e2e_driver.exe" --gtest_filter=Screenshot.* >"$work/driver.log" 2>&1 &
  local driver=$!
  for ((i = 0; i < 600; ++i)); do
    [[ -s $work/ready ]] && break
    kill -0 "$driver" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $work/ready ]] || { cat "$work/driver.log" >&2; echo "the dialog did not appear" >&2; exit 1; }
  DISPLAY=$display import -window root -crop "$(<"$work/ready")" +repage "$out"
  touch "$work/taken"
  wait "$driver" || { cat "$work/driver.log" >&2; exit 1; }
  echo "$out: $(identify -format '%wx%h' "$out")"
}

shoot "$docs/windows.png"
cat >"$work/dpi.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000090
REG
WINEPREFIX=$prefix WINEDEBUG=-all env -u DISPLAY wine regedit /S "Z:${work//\//\\}\\dpi.reg" >/dev/null 2>&1
# The setting is read when a Wine server starts.
WINEPREFIX=$prefix wineserver -w
shoot "$docs/windows-144dpi.png"
