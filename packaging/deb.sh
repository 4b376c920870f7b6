#!/usr/bin/env bash
# Builds the Debian package: the program alone, in Release, in a build directory of its own
# (build-deb/ unless given), then CPack. The last line printed is the package's path.
#
# Hardened as Debian hardens its own packages (dpkg-buildflags with every hardening feature), plus
# what Debian 12's dpkg does not add yet (control-flow and stack-clash protection), for every
# executable the build makes. Reproducible: the same commit gives the same .deb byte for byte,
# wherever it is checked out and whenever it is built (packaging/reproducible.sh checks it).
#
# Usage: packaging/deb.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-deb}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Every time stamp the package holds (CPack's archive members) is the last commit's; out of a tree
# without its history, the changelog's newest entry's. One set by the caller wins.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) \
        || SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$here/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH
# CPack takes the modes of the .deb and of the directories in it from the umask: Debian's, whoever
# builds.
umask 022

# No path of the checkout or of the build directory may reach the program, through __FILE__ or
# debug information and so the build id, which stripping keeps. Both are mapped to fixed names (the
# last matching map wins), quoted for the shell that runs the compiler, as a path may hold spaces;
# Debian's own maps are of the current directory, whatever that is. No debug information at all:
# CPack strips it anyway, and it would hold the way from the build directory to moc's headers
# (../../../platform), which differs with where the build directory lies.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
# The same for C (the Wayland protocol code that wayland-scanner generates) and C++.
common="-g0 -fstack-clash-protection"
# Control-flow protection (indirect branch tracking, shadow stack) is an option of x86's only.
[[ $(dpkg --print-architecture) != amd64 ]] || common+=" -fcf-protection"
common+=" $(printf '%q' "-ffile-prefix-map=$here=.") $(printf '%q' "-ffile-prefix-map=$build=build")"
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) $common"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $common"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
    -DZOV_BUILD_TESTS=OFF -DZOV_BENCH=OFF -DZOV_FUZZ=OFF -DZOV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# CPack says "CPack: - package: <path> generated."
output=$(cd "$build" && cpack -G DEB)
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$output")
[[ -f $package ]] || { echo "$output" >&2; echo "deb.sh: CPack named no package" >&2; exit 1; }
echo "$package"
