#!/usr/bin/env bash
# The installer, with Windows' own msiexec under Wine, silently, in the prefix that prefix.sh made:
#   msi.sh - table PACKAGE VERSION     the package's Upgrade table and launch condition (no Wine):
#       every installed version up to VERSION, VERSION included, is removed; a newer one refused.
#   msi.sh STATE install OLDER.msi OLDER-VERSION PACKAGE.msi VERSION  installs the older package,
#       then PACKAGE, which must replace it: the program and the Start-menu shortcut in place, one
#       uninstall entry, PACKAGE's, of VERSION.
#   msi.sh STATE same-version PACKAGE.msi VERSION  PACKAGE over another build of the same version
#       (another ProductCode): it replaces it, one entry is left, PACKAGE's.
#   msi.sh STATE downgrade OLDER.msi PACKAGE.msi VERSION  the older package over PACKAGE: refused by
#       its launch condition, and PACKAGE stays as it was.
#   msi.sh STATE uninstall PACKAGE.msi  removes it: no program, no folder, no shortcut, no entry.
set -euo pipefail
state=$1
action=$2
shift 2
newer_message="A newer version of zov-oziror is already installed."
upgrade_code="{D722FC06-CF31-4E67-A960-7CF8077D64D9}"

# One table of a package, its rows without the three header lines, line ends as Linux has them.
table() {
  msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}

if [[ $action == table ]]; then
  package=$1
  version=$2
  status=0
  # Attributes: 768 = IncludeMinimum (256) | IncludeMaximum (512); 2 = OnlyDetect, minimum excluded.
  expected=$(printf '%s\t%s\t%s\t\t%s\t\t%s\n' \
    "$upgrade_code" "$version" "" 2 WIX_DOWNGRADE_DETECTED \
    "$upgrade_code" 0.0.0 "$version" 768 WIX_UPGRADE_DETECTED | sort)
  found=$(table "$package" Upgrade | sort)
  if [[ $found != "$expected" ]]; then
    echo "FAIL: Upgrade table of ${package##*/}:" >&2
    diff <(echo "$expected") <(echo "$found") >&2 || true
    status=1
  fi
  condition=$(table "$package" LaunchCondition)
  if [[ $condition != "NOT WIX_DOWNGRADE_DETECTED"$'\t'"$newer_message" ]]; then
    echo "FAIL: launch condition of ${package##*/}: $condition" >&2
    status=1
  fi
  removal=$(table "$package" InstallExecuteSequence | awk -F'\t' '$1 == "FindRelatedProducts" || $1 == "RemoveExistingProducts" { print $1 }' | tr '\n' ' ')
  if [[ $removal != "FindRelatedProducts RemoveExistingProducts " ]]; then
    echo "FAIL: ${package##*/} does not find and remove related products: $removal" >&2
    status=1
  fi
  exit $status
fi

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

# msiexec ACTION PACKAGE [EXPECTED-CODE]: the package installed (/i) or removed (/x), its log in
# $log.
log=${WINEPREFIX%/p}/msiexec.log
msiexec() {
  local code=0
  # Beside the prefix, whose path is short: a build tree may lie deeper than Windows paths reach.
  local package=${WINEPREFIX%/p}/${2##*/}
  cp "$2" "$package"
  rm -f "$log"
  wine msiexec "$1" "Z:${package//\//\\}" /qn /l*v "Z:${log//\//\\}" || code=$?
  # msiexec may leave its service to finish; the checks read what it left.
  wineserver -w
  [[ $code == "${3:-0}" ]] || fail "msiexec $1 ${2##*/} ended with $code, not ${3:-0}"
}

product_code() {
  table "$1" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }'
}

# The uninstall entries named zov-oziror, one a line: their key (the ProductCode) and version.
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { if (name == "zov-oziror") print key, version; name = ""; version = ""; key = $0; sub(/.*\\/, "", key) }
         $1 == "DisplayName" { name = $3 }
         $1 == "DisplayVersion" { version = $3 }
         END { if (name == "zov-oziror") print key, version }'
}

# expect_installed PACKAGE VERSION: the package's program, shortcut and one uninstall entry, its own.
expect_installed() {
  local version=$2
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
  local found_entries expected
  found_entries=$(entries)
  expected="$(product_code "$1") $version"
  [[ $found_entries == "$expected" ]] ||
    fail "uninstall entries: expected one, ${1##*/}'s ($expected), found: [${found_entries//$'\n'/, }]"
}

case $action in
install)
  msiexec /i "$1"
  expect_installed "$1" "$2"
  msiexec /i "$3"
  expect_installed "$3" "$4"
  ;;
same-version)
  [[ $(entries) == *" $2" ]] || fail "no build of version $2 is installed to start with: [$(entries)]"
  [[ $(entries) != "$(product_code "$1") $2" ]] || fail "${1##*/} itself is installed already"
  msiexec /i "$1"
  expect_installed "$1" "$2"
  ;;
downgrade)
  # 1603, ERROR_INSTALL_FAILURE, of which a Unix exit status keeps the low byte.
  msiexec /i "$1" $((1603 % 256))
  # Refused by the launch condition, which carries the message (the table test checks its text;
  # a silent install shows no message, and Wine's log does not copy it).
  grep -a -q -E "Action ended .*: LaunchConditions\. Return value [^1]" "$log" ||
    fail "the launch conditions did not refuse it: $(grep -a LaunchConditions "$log" | tr '\n' ' ')"
  expect_installed "$2" "$3"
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
  echo "usage: see the head of $0" >&2
  exit 2
  ;;
esac
exit $failures
