#!/usr/bin/env bash
# Builds the Debian package: the program alone, in Release, in a build directory of its own
# (build-deb/ unless given), then CPack. The last line printed is the package's path.
#
# Usage: packaging/deb.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-deb}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DZOV_BUILD_TESTS=OFF -DZOV_BENCH=OFF -DZOV_FUZZ=OFF -DZOV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# CPack says "CPack: - package: <path> generated."
output=$(cd "$build" && cpack -G DEB)
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$output")
[[ -f $package ]] || { echo "$output" >&2; echo "deb.sh: CPack named no package" >&2; exit 1; }
echo "$package"
