#!/usr/bin/env bash
# The Debian package as the README builds it (packaging/deb.sh), checked by Debian's own checkers:
# lintian finds no error, no warning and no hardening tag, and hardening-check no "no" for any
# executable it installs. The version is one everywhere: the project's is the package's upstream
# version, the newest AppStream release's and the manual page's; the changelog's is the package's.
#
# Usage: packaging/lintian.sh <build-dir for the package> <project version>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
version=$2

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}
for tool in lintian hardening-check; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

package=$("$here/packaging/deb.sh" "$build" | tail -n1)
echo "-- package: $package"

# packaged FILE: its contents, uncompressed when its name ends in .gz.
packaged()
{
    dpkg-deb --fsys-tarfile "$package" | tar -xOf - ".$1" | if [[ $1 == *.gz ]]; then gzip -dc; else cat; fi
}

deb_version=$(dpkg-deb --field "$package" Version)
changelog_version=$(packaged /usr/share/doc/zov-oziror/changelog.Debian.gz | sed -n '1s/^zov-oziror (\([^)]*\)).*/\1/p')
manual_version=$(packaged /usr/share/man/man1/zov-oziror.1.gz | sed -n '1s/^\.TH .* "zov-oziror \([^"]*\)".*/\1/p')
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$here/packaging/org.example.zov_oziror.metainfo.xml" | head -n1)
echo "-- versions: project $version, package $deb_version, changelog $changelog_version, AppStream $release, manual page $manual_version"
[[ ${deb_version%-*} == "$version" && $deb_version == *-* ]] \
    || fail "the package's version $deb_version is not the project's $version with a Debian revision"
[[ $changelog_version == "$deb_version" ]] || fail "the changelog's newest entry is $changelog_version, the package $deb_version"
[[ $release == "$version" ]] || fail "the newest AppStream release is $release, the project $version"
[[ $manual_version == "$version" ]] || fail "the manual page names version '$manual_version', the project $version"

# Every ELF executable the package installs, whatever its name and place, as hardening-check sees
# it. Control-flow protection cannot show on Debian 12: glibc's start files (Scrt1.o, crti.o,
# crtn.o) carry no IBT/SHSTK property, so the linker leaves it off every program linked with them,
# Debian's own ls and bash too. What we compile must carry it: every object of the build.
#
# Fortification cannot show in a program whose calls of memcpy and the like all write within a
# bound the compiler proved, or to heap memory whose size it cannot know: hardening-check then
# finds "only unprotected functions", exactly what it finds in a program built without it. So
# what can fail is checked instead: _FORTIFY_SOURCE (2 or more, optimised) in every compile command
# of the package build, and checked calls (the libc's _chk functions) in the programs that have
# some. The program prints its last-resort messages with fprintf, which fortified code always calls
# as __fprintf_chk.
commands=$build/compile_commands.json
[[ -s $commands ]] || fail "the package build wrote no $commands (packaging/deb.sh asks CMake for it)"
unfortified=$(/usr/bin/python3 - "$commands" <<'PYTHON'
import json, re, shlex, sys
entries = json.load(open(sys.argv[1]))
if not entries:
    print("(no compile command at all)")
for entry in entries:
    fortify, optimise = None, None
    for word in shlex.split(entry["command"]):
        if word.startswith("-D_FORTIFY_SOURCE="):
            fortify = word.split("=", 1)[1]
        elif word == "-U_FORTIFY_SOURCE":
            fortify = None
        elif re.fullmatch(r"-O\w*", word):
            optimise = word
    if fortify is None or not fortify.isdigit() or int(fortify) < 2 or optimise in (None, "-O0"):
        print(entry["file"])
PYTHON
) || fail "cannot read $commands"
[[ -z $unfortified ]] || fail "compiled without _FORTIFY_SOURCE=2 or above and optimisation: $unfortified"
echo "-- _FORTIFY_SOURCE=2 or above in all $(grep -c '"command"' "$commands") compile commands"
# hardening-check 2.25 (Debian 13) also looks for arm64's branch protection (the BTI and PAC note
# that -mbranch-protection leaves), which no program of another architecture can carry; earlier
# ones have no such check, nor the option that skips it.
# Its help ends with status 1.
skipped=(--nocfprotection)
options=$(hardening-check --help 2>&1 || true)
if [[ $(dpkg --print-architecture) != arm64 && $options == *--nobranchprotection* ]]; then
    skipped+=(--nobranchprotection)
fi
checked_programs=(/usr/bin/zov-oziror)
with_checks=()
tree=$(mktemp -d "${TMPDIR:-/tmp}/zov-hardening.XXXXXX")
trap 'rm -rf "$tree" "${copy:-}"' EXIT
dpkg-deb -x "$package" "$tree"
executables=0
while IFS= read -r -d '' file; do
    [[ $(head -c 4 "$file") == $'\x7fELF' ]] || continue
    executables=$((executables + 1))
    installed=${file#"$tree"}
    report=$(hardening-check "${skipped[@]}" --nofortify "$file") || { echo "$report"; fail "hardening-check: $installed"; }
    fortify=$(hardening-check "${skipped[@]}" "$file" | grep '^ Fortify Source functions:') || true
    [[ $fortify != *": yes"* ]] || with_checks+=("$installed")
    echo "${report/"$tree"/}"
done < <(find "$tree" -type f -perm -u+x -print0 | sort -z)
((executables > 0)) || fail "the package installs no ELF executable"
for program in "${checked_programs[@]}"; do
    printf '%s\n' "${with_checks[@]}" | grep -qxF "$program" || fail "$program is not in the package or makes no checked call"
done
if [[ $(dpkg --print-architecture) == amd64 ]]; then
    unmarked=()
    while IFS= read -r -d '' object; do
        readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || unmarked+=("${object#"$build"/}")
    done < <(find "$build" -name '*.o' -print0)
    ((${#unmarked[@]} == 0)) || fail "built without control-flow protection: ${unmarked[*]}"
fi
echo "PASS: hardening-check: $executables executable(s), no \"no\" but for fortification, checked above; every object with control-flow protection"

# Its tags, the informational ones aside but for hardening; anything else it says is a finding. It
# is not meant to run as root (and says so): as root, it checks a copy as nobody, started in that
# copy, since the build directory may be one nobody can enter (a checkout in root's home, 0700).
# The copy is not under TMPDIR, which may be private as well.
lintian=(lintian)
checked=$package
if ((EUID == 0)); then
    copy=$(mktemp -d /tmp/zov-lintian.XXXXXX)
    install -m 644 "$package" "$copy/"
    chown -R nobody:nogroup "$copy"
    checked=$copy/$(basename "$package")
    lintian=(env HOME="$copy" TMPDIR="$copy" setpriv --reuid=nobody --regid=nogroup --clear-groups lintian)
fi
echo "-- lintian $(lintian --print-version) $(basename "$package"):"
rc=0
output=$(cd "$(dirname "$checked")" && "${lintian[@]}" --display-info --fail-on error,warning "$checked" 2>&1) || rc=$?
[[ -z $output ]] || echo "$output"
findings=$(grep -v '^I: ' <<<"$output"; grep '^I: [^ ]* hardening-' <<<"$output") || true
if ((rc != 0)) || [[ -n $findings ]]; then
    fail "lintian: the package has errors, warnings or hardening tags (exit status $rc)"
fi
overridden=$(sed -n 's/^zov-oziror: //p' "$here/packaging/lintian-overrides" | paste -sd, -)
echo "PASS: lintian: no error, no warning, no hardening tag (overridden, see packaging/lintian-overrides: ${overridden:-none})"
