#!/usr/bin/env bash
# The installer under Wine, in the prefix that prefix.sh made, with Windows' own msiexec, silently:
#   msi.sh STATE install OLDER.msi OLDER-VERSION CURRENT.msi CURRENT-VERSION  installs the older package, then the current one,
#       which must replace it: the program and the Start-menu shortcut in place, one uninstall
#       entry, of the current version.
#   msi.sh STATE uninstall CURRENT.msi  removes it: no program, no folder, no shortcut, no entry.
set -euo pipefail
state=$1
action=$2
shift 2
[[ -s $state ]] || { echo "no Wine prefix ($state)" >&2; exit 1; }
export WINEPREFIX
WINEPREFIX=$(<"$state")
export WINEDEBUG=-all
# No menu entries on the host's desktop from the shortcut (they would land in $HOME).
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
export DISPLAY
DISPLAY=:$(<"${WINEPREFIX%/p}/display")

c=$WINEPREFIX/drive_c
folder="$c/Program Files/zov-oziror"
# A per-machine package's shortcut belongs in the common Start menu, where Windows puts it; Wine's
# msiexec puts it in the installing user's, so either is taken.
shortcuts=("$c/ProgramData/Microsoft/Windows/Start Menu/Programs/zov-oziror.lnk"
  "$c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zov-oziror.lnk")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=1
}

msiexec() {
  local code=0
  # Beside the prefix, whose path is short: a build tree may lie deeper than Windows paths reach.
  local package=${WINEPREFIX%/p}/${2##*/}
  cp "$2" "$package"
  wine msiexec "$1" "Z:${package//\//\\}" /qn || code=$?
  # msiexec may leave its service to finish; the checks read what it left.
  wineserver -w
  [[ $code == 0 ]] || fail "msiexec $1 ${2##*/} ended with $code"
}

# The versions of the uninstall entries named zov-oziror, one a line.
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { if (name == "zov-oziror") print version; name = ""; version = "" }
         $1 == "DisplayName" { name = $3 }
         $1 == "DisplayVersion" { version = $3 }
         END { if (name == "zov-oziror") print version }'
}

expect_installed() {
  local version=$1
  [[ -f $folder/zov-oziror.exe ]] || fail "no $folder/zov-oziror.exe"
  local shortcut found=""
  for shortcut in "${shortcuts[@]}"; do
    if [[ -f $shortcut ]]; then found=$shortcut; fi
  done
  if [[ -n $found ]]; then
    { strings -el "$found"; strings "$found"; } | grep -qi 'Program Files\\zov-oziror\\zov-oziror.exe' ||
      fail "the shortcut does not lead to the program"
  else
    fail "no shortcut in the Start menu (${shortcuts[*]})"
  fi
  local versions
  versions=$(entries)
  [[ $versions == "$version" ]] || fail "uninstall entries: expected one of version $version, found: [${versions//$'\n'/, }]"
}

case $action in
install)
  msiexec /i "$1"
  expect_installed "$2"
  msiexec /i "$3"
  expect_installed "$4"
  ;;
uninstall)
  msiexec /x "$1"
  [[ ! -e $folder ]] || fail "left behind: $(find "$folder" | tr '\n' ' ')"
  for shortcut in "${shortcuts[@]}"; do
    if [[ -e $shortcut ]]; then fail "left behind: $shortcut"; fi
  done
  [[ -z $(entries) ]] || fail "an uninstall entry is left: $(entries)"
  if wine reg query 'HKLM\Software\zov-oziror' >/dev/null 2>&1; then
    fail "left behind: HKLM\\Software\\zov-oziror"
  fi
  ;;
*)
  echo "usage: $0 STATE install OLDER.msi OLDER-VERSION CURRENT.msi CURRENT-VERSION | STATE uninstall CURRENT.msi" >&2
  exit 2
  ;;
esac
exit $failures
