#!/usr/bin/env bash
# Builds the Windows release on this Debian machine: installs what is missing, builds the
# Windows libraries once from Debian's source packages (cached outside the work tree; the first
# run takes about an hour), cross-builds both executables with mingw-w64 and writes
#   dist/windows/velmoexcel-<version>-win64.zip     a folder that runs from anywhere
#   dist/windows/VelmoEXCEL-<version>-setup.exe     the installer
#
#   ./build-windows.sh            build and package
#   ./build-windows.sh --test     also run the test suites under Wine (CTest, Wine as emulator)
#   ./build-windows.sh --deps-only   only build the library cache
# BUILD_DIR (default build-windows/) and VELMO_WINDOWS_CACHE (default ~/.cache/velmoexcel-windows)
# change where things go.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

run_tests=0 deps_only=0
for arg in "$@"; do
    case $arg in
        --test) run_tests=1 ;;
        --deps-only) deps_only=1 ;;
        *) echo "usage: $0 [--test | --deps-only]" >&2; exit 2 ;;
    esac
done

# Debian's dpkg-dev unpacks source packages; the host's Qt tools compile the message catalogues;
# Debian's Qt catalogue gives Qt's own buttons in Chinese.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 nsis
                  dpkg-dev cmake make pkg-config zip python3 qttools5-dev qttools5-dev-tools
                  qttranslations5-l10n)
ensure_packages "${WINDOWS_PACKAGES[@]}"

source "$ROOT/packaging/windows/env.sh"
PREFIX=$("$ROOT/packaging/windows/build-deps.sh" | tail -n1)
[ "$deps_only" = 1 ] && exit 0

WIN_BUILD="${BUILD_DIR_WINDOWS:-$ROOT/build-windows}"
VERSION=$(sed -n 's/^project(VelmoEXCEL VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
# pkg-config finds only the Windows libraries, never the host's.
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig"
export PKG_CONFIG_PATH=
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$WIN_BUILD" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/packaging/windows/mingw-toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$PREFIX/qt;$PREFIX" -DCMAKE_STAGING_PREFIX="$PREFIX" \
    -DQt5LinguistTools_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools \
    -DVELMO_QT_TRANSLATIONS_DIR=/usr/share/qt5/translations \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/packaging/windows/wine-run.sh" \
    -DVELMO_BUILD_TESTS=$([ "$run_tests" = 1 ] && echo ON || echo OFF)
# With --test, the executables and the suites that run under Wine (tests/windows/suites.txt).
suites=()
[ "$run_tests" = 1 ] && mapfile -t suites < <(sed -e 's/#.*//' -e '/^\s*$/d' "$ROOT/tests/windows/suites.txt")
cmake --build "$WIN_BUILD" -j"$(nproc)" --target velmoexcel velmoexcel-cli "${suites[@]}"
"$ROOT/packaging/windows/package.sh" "$WIN_BUILD" "$PREFIX" "$ROOT/dist/windows" "$VERSION"

if [ "$run_tests" = 1 ]; then
    VELMO_WINDOWS_DEPS="$PREFIX" "$ROOT/packaging/windows/run-suites.sh" "$WIN_BUILD" \
        -j"$(nproc)" -R "^($(IFS='|'; echo "${suites[*]}"))\$"
fi
