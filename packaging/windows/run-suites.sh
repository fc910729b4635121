#!/usr/bin/env bash
# Runs the cross-built test suites under Wine through CTest (Wine as the emulator), with what
# they need around them: one Wine server for the whole run, the bridge that runs the build
# machine's programs for them (host-bridge.py), and a temporary folder both sides can reach.
#
#   packaging/windows/run-suites.sh BUILD_DIR [CTEST ARGUMENTS...]
#
# build-windows.sh --test calls it with the suites of tests/windows/suites.txt. WINEPREFIX
# chooses the Wine prefix (default: the one wine-run.sh keeps in the cache).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/env.sh"
build=$(cd "$1" && pwd)
shift
export VELMO_WINDOWS_DEPS="${VELMO_WINDOWS_DEPS:-$("$HERE/build-deps.sh" --cached | tail -n1)}"
export WINEPREFIX="${WINEPREFIX:-$WIN_CACHE_ROOT/wine-prefix}"

# One Wine server and its services, started apart from the suites: a service started by a suite
# would hold the suite's output open and CTest would wait for it.
"$HERE/wine-run.sh" cmd /c ver >/dev/null 2>&1 # the prefix, made once
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p
"$HERE/wine-run.sh" wineboot >/dev/null 2>&1 </dev/null

# Temporary files where the programs on this side of Wine find them by the same name (Z:).
temp="$WINEPREFIX.temp"
rm -rf "$temp" && mkdir -p "$temp"
for variable in TEMP TMP; do
    "$HERE/wine-run.sh" reg add 'HKCU\Environment' /v $variable /d "$(winpath "$temp")" /f >/dev/null 2>&1
done

# The suites' independent producers and readers (python3, LibreOffice, lupdate) run here.
bridge="$WINEPREFIX.bridge"
rm -rf "$bridge" && mkdir -p "$bridge"
"$HERE/host-bridge.py" "$bridge" &
bridge_pid=$!
export VELMO_HOST_BRIDGE=$(winpath "$bridge")
trap 'kill $bridge_pid 2>/dev/null; wineserver -k' EXIT

cd "$build"
ctest --output-on-failure "$@"
