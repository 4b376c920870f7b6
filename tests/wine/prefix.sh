#!/usr/bin/env bash
# A fresh Wine prefix for the Windows tests, in a new temporary folder with a short path (never in
# $HOME; Windows paths end at 260 characters), set up as the tests need it: Wine's own Tahoma and
# Marlett where Windows programs look for fonts, AR PL UMing CN standing in for SimSun (Tahoma's
# font link names SimSun, so Chinese text renders), and, without a window manager, windows that
# close at once.
#
# Beside the prefix: "bin", a short link to the folder of the test programs (a build tree may lie
# deeper than Windows paths reach), and "display", the virtual X server every test's Wine uses. One
# server for all: the Wine server's desktop belongs to whichever program first needs it, so a
# program without a display would leave every later window without one.
#
# Usage: prefix.sh create STATE-FILE PROGRAM-DIR   makes the prefix, writes its path into STATE-FILE
#        prefix.sh remove STATE-FILE               stops its Wine server and X server, removes it
set -euo pipefail
action=$1
state=$2
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them would hang without a display.
export WINEDLLOVERRIDES="mscoree,mshtml="

case $action in
create)
  dir=$(mktemp -d /tmp/zw.XXXXXX)
  ln -s "$3" "$dir/bin"
  # The X server picks a free display and writes its number; its output must not hold CTest's.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for ((i = 0; i < 300; ++i)); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  [[ -s $dir/display ]] || { echo "the virtual X server did not start" >&2; exit 1; }
  export WINEPREFIX=$dir/p
  # DISPLAY unset: wineboot would otherwise show its progress window.
  env -u DISPLAY wine wineboot -i >/dev/null 2>&1
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  # Not the bold Tahoma: with it, bold captions show boxes for Chinese text.
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/marlett.ttf "$fonts/"
  # The templates name SimSun by its Chinese name, which only a real SimSun would answer to: both
  # names get the substitute. A version 5 file, in UTF-16 as regedit reads it, for that name.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$dir/setup.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"SimSun"="AR PL UMing CN"
"宋体"="AR PL UMing CN"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
  env -u DISPLAY wine regedit /S "Z:${dir//\//\\}\\setup.reg" >/dev/null 2>&1
  # The registry reaches the prefix's files when the Wine server ends.
  wineserver -w
  echo "$WINEPREFIX" >"$state"
  ;;
remove)
  [[ -f $state ]] || exit 0
  prefix=$(<"$state")
  rm -f "$state"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  if [[ -s ${prefix%/p}/xvfb.pid ]]; then
    kill "$(<"${prefix%/p}/xvfb.pid")" 2>/dev/null || true
  fi
  [[ $prefix == */zw.*/p ]] && rm -rf "${prefix%/p}"
  ;;
*)
  echo "usage: $0 create STATE-FILE PROGRAM-DIR | remove STATE-FILE" >&2
  exit 2
  ;;
esac
