#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: CTest's emulator for the Windows test suites,
# and a way to try the executables by hand. Finds the Qt and library DLLs in the dependency
# cache (VELMO_WINDOWS_DEPS, or the newest cache) and uses a Wine prefix of its own.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/env.sh"
deps="${VELMO_WINDOWS_DEPS:-$(ls -d "$WIN_CACHE_ROOT"/r*/prefix 2>/dev/null | tail -n1)}"
export WINEPREFIX="${WINEPREFIX:-$WIN_CACHE_ROOT/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" # no Mono or Gecko prompts
# Wine hands arguments over in the locale's encoding: without UTF-8, Chinese names arrive broken.
locale charmap 2>/dev/null | grep -qi 'utf-8' || export LC_ALL=C.UTF-8
winpath() { echo "Z:${1//\//\\}"; }
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++ -print-libgcc-file-name)")
export WINEPATH="$(winpath "$deps/qt/bin");$(winpath "$deps/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH="$(winpath "$deps/qt/plugins")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wine regedit "$(winpath "$HERE/wine-fonts.reg")" >/dev/null 2>&1 || true
fi
exec wine "$@"
