#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder and checks it with
# lintian (no errors allowed; warnings are shown). Skips, with a message and status 0, when
# a tool is missing, so a machine without the packaging tools still passes ./test.sh.
# Usage: packaging/check-deb.sh [BUILD_DIR]   (default: build)
# Tools: cpack (cmake), dpkg-deb and dpkg-shlibdeps (dpkg-dev), lintian.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$ROOT/build}" && pwd)"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-deb: $tool not found; Debian package not built or checked (install dpkg-dev and lintian)"
        exit 0
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/velmoexcel_*.deb)
echo "check-deb: built $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends Recommends
# lintian as root needs to be told it may; its exit status marks errors only.
lintian --allow-root --fail-on error --tag-display-limit 0 "$deb"
echo "check-deb: lintian found no errors"
