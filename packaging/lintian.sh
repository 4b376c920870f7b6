#!/usr/bin/env bash
# The Debian package as the README builds it (packaging/deb.sh), checked by Debian's own checker:
# no error and no warning. The version is one everywhere: the project's is the package's upstream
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
command -v lintian >/dev/null || fail "lintian is missing (scripts/setup installs it)"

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

# Its tags, the informational ones aside; anything it says is a finding. It is not meant to run
# as root (and says so): as root, it checks a copy as nobody.
lintian=(lintian)
checked=$package
if ((EUID == 0)); then
    copy=$(mktemp -d "${TMPDIR:-/tmp}/zov-lintian.XXXXXX")
    trap 'rm -rf "$copy"' EXIT
    install -m 644 "$package" "$copy/"
    chown -R nobody:nogroup "$copy"
    checked=$copy/$(basename "$package")
    lintian=(env HOME="$copy" setpriv --reuid=nobody --regid=nogroup --clear-groups lintian)
fi
echo "-- lintian $(lintian --print-version) $(basename "$package"):"
rc=0
output=$("${lintian[@]}" --fail-on error,warning "$checked" 2>&1) || rc=$?
[[ -z $output ]] || echo "$output"
if ((rc != 0)) || [[ -n $output ]]; then
    fail "lintian: the package has errors or warnings (exit status $rc)"
fi
overridden=$(sed -n 's/^zov-oziror: //p' "$here/packaging/lintian-overrides" | paste -sd, -)
echo "PASS: lintian: no error, no warning (overridden, see packaging/lintian-overrides: ${overridden:-none})"
