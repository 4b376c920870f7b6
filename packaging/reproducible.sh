#!/usr/bin/env bash
# Two Debian packages of the checkout's last commit (uncommitted changes are not in it), each built
# by packaging/deb.sh in a clone of its own: the clones in directories of different names and
# depths, one building in the clone, the other beside it, one after the other, under different
# umasks and time zones. The two .deb files must be the same byte for byte. Where they differ,
# the members that differ are listed; `diffoscope A.deb B.deb` (package diffoscope-minimal) says how.
#
# Usage: packaging/reproducible.sh <scratch directory, emptied first>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$1

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}
command -v git >/dev/null || fail "git is missing (scripts/setup installs it)"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
commit=$(git -C "$here" rev-parse HEAD)
echo "-- commit $(git -C "$here" log -1 --format='%h %cI %s')"

# clone DIR: the commit, checked out in DIR.
clone()
{
    git clone -q --no-checkout "$here" "$1"
    git -C "$1" checkout -q --detach "$commit"
}

clone "$scratch/a"
first=$( (umask 022 && TZ=UTC0 "$scratch/a/packaging/deb.sh") | tail -n1)
clone "$scratch/the second/clone b"
second=$( (umask 077 && TZ=Asia/Shanghai \
    "$scratch/the second/clone b/packaging/deb.sh" "$scratch/the second/out") | tail -n1)
sha256sum "$first" "$second"
if cmp -s "$first" "$second"; then
    echo "PASS: two builds, one package"
    exit 0
fi

# members DEB: one line per archive member and per file of the control and data archives, with its
# checksum and, for the files, its mode, owner and time.
members()
{
    local dir
    dir=$(mktemp -d "$scratch/members.XXXXXX")
    (cd "$dir" && ar x "$1" && sha256sum debian-binary control.tar.* data.tar.*)
    for archive in "$dir"/control.tar.* "$dir"/data.tar.*; do
        tar -tvf "$archive" | sed "s|^|$(basename "$archive"): |"
        mkdir "$dir/x" && tar -xf "$archive" -C "$dir/x"
        (cd "$dir/x" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sed "s|^|$(basename "$archive"): |")
        rm -rf "$dir/x"
    done
}
diff <(members "$first") <(members "$second") || true
fail "the two builds differ (above: < the first, > the second)"
