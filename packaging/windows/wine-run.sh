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
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++ -print-libgcc-file-name)")
export WINEPATH="$(winpath "$deps/qt/bin");$(winpath "$deps/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH="$(winpath "$deps/qt/plugins")"
# Wine keeps QT_* and HOME of the Unix side from Windows programs unless they come prefixed with
# WINE (so a Linux Qt's settings do not reach a Windows Qt): CTest's QT_QPA_PLATFORM=offscreen
# and a suite's own HOME must reach the suite. Without a console window Qt sends its messages and
# QtTest's log to the debugger; under Wine they belong on the terminal.
export QT_FORCE_STDERR_LOGGING="${QT_FORCE_STDERR_LOGGING:-1}"
# The offscreen platform (the window suites) reads its fonts from one folder: the CJK font.
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-$(winpath /usr/share/fonts/opentype/noto)}"
while IFS='=' read -r name _; do
    case $name in QT_*|HOME) export "WINE$name=${!name}" ;; esac
done < <(env)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wine regedit "$(winpath "$HERE/wine-fonts.reg")" >/dev/null 2>&1 || true
fi
exec wine "$@"
