#!/usr/bin/env bash
# Builds the Windows libraries the tool links against, once, from Debian's own source packages:
# Qt 5 (qtbase: Core, Gui, Widgets, Test, the windows and offscreen platforms, the windowsvista
# style), zlib, libdeflate, pugixml and ICU's common library (case folding). Everything goes into
# a cache outside the work tree; a cache built by another version of this script is rebuilt.
#
#   packaging/windows/build-deps.sh            prints the cache's prefix on its last line
#   packaging/windows/build-deps.sh --cached   the same when the cache is complete, else fails
#                                              at once without building anything
#
# Needs: mingw-w64 (posix threads), dpkg-dev, cmake, make; the caller installs them.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/env.sh"

log() { echo "[windows deps] $*" >&2; }

# Raise when what is built here changes: a cache of another revision is removed and rebuilt.
DEPS_REVISION=2
key="r$DEPS_REVISION-$(sha256sum < "$HERE/mingw-toolchain.cmake" | cut -c1-8)"
CACHE="$WIN_CACHE_ROOT/$key"
PREFIX="$CACHE/prefix"
STEPS=(qt libs licences)
all_done() { for s in "${STEPS[@]}"; do [ -f "$CACHE/$s.done" ] || return 1; done; }
if all_done; then
    echo "$PREFIX"
    exit 0
fi
[ "${1:-}" = --cached ] && exit 1
# Older caches are of no further use and hold gigabytes.
if [ -d "$WIN_CACHE_ROOT" ]; then
    find "$WIN_CACHE_ROOT" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name apt -exec rm -rf {} +
fi
mkdir -p "$CACHE/src" "$PREFIX"
JOBS=$(nproc)

# A private apt configuration with deb-src lines for Debian's archive, used only here: the
# system's own sources stay as they are.
APT_DIR="$WIN_CACHE_ROOT/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
. /etc/os-release
cat > "$APT_DIR/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian ${VERSION_CODENAME} main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security ${VERSION_CODENAME}-security main
SOURCES
APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o APT::Sandbox::User=root)
log "updating the private source index"
apt-get "${APT_OPTS[@]}" update -qq

# Unpacks Debian's source package $1 (Debian's patches applied) and prints its folder.
debian_source() {
    local pkg=$1 dir="$CACHE/src/$1"
    rm -rf "$dir" && mkdir -p "$dir"
    # The newest version first; the release's own when a mirror lacks the security update.
    ( cd "$dir" && { apt-get "${APT_OPTS[@]}" source -qq "$pkg" >/dev/null 2>&1 \
                     || { rm -rf "${dir:?}"/*; apt-get "${APT_OPTS[@]}" source -qq "$pkg/$VERSION_CODENAME" >/dev/null 2>&1; }; } ) \
        || { log "apt-get source $pkg failed"; exit 1; }
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

HOST=x86_64-w64-mingw32
CMAKE_CROSS=(-DCMAKE_TOOLCHAIN_FILE="$HERE/mingw-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

# Each piece is built once; a run stopped halfway resumes with the piece it stopped in.
step() {
    local name=$1
    [ -f "$CACHE/$name.done" ] && return 0
    "build_$name"
    touch "$CACHE/$name.done"
}

build_qt() {
    log "Qt (qtbase; about 40 minutes on two cores)"
    src=$(debian_source qtbase-opensource-src)
    mkdir -p "$CACHE/build-qt"
    ( cd "$CACHE/build-qt" && "$src/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=$HOST- \
          -prefix "$PREFIX/qt" -opensource -confirm-license -release -shared \
          -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-openssl -qt-freetype \
          -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz \
          -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent \
          -no-feature-printer -no-feature-tabletevent > "$CACHE/qt-configure.log" 2>&1 ) \
        || { tail -n 40 "$CACHE/qt-configure.log" >&2; exit 1; }
    make -C "$CACHE/build-qt" -j"$JOBS" > "$CACHE/qt-build.log" 2>&1 || { tail -n 40 "$CACHE/qt-build.log" >&2; exit 1; }
    make -C "$CACHE/build-qt" install > "$CACHE/qt-install.log" 2>&1 || { tail -n 40 "$CACHE/qt-install.log" >&2; exit 1; }
}

build_libs() {
    mkdir -p "$PREFIX/lib/pkgconfig"
    log "zlib"
    src=$(debian_source zlib)
    # Linked in statically (Debian's source leaves out the DLL's resource script).
    cmake -S "$src" -B "$CACHE/build-zlib" "${CMAKE_CROSS[@]}" >/dev/null 2>&1
    cmake --build "$CACHE/build-zlib" -j"$JOBS" --target zlibstatic >/dev/null
    install -D -m644 "$src/zlib.h" "$PREFIX/include/zlib.h"
    install -D -m644 "$CACHE/build-zlib/zconf.h" "$PREFIX/include/zconf.h"
    install -D -m644 "$CACHE/build-zlib/libzlibstatic.a" "$PREFIX/lib/libz.a"

    log "libdeflate"
    src=$(debian_source libdeflate)
    # libdeflate 1.14 builds with its own Makefile; linked in statically.
    make -C "$src" -j"$JOBS" CC=$HOST-gcc AR=$HOST-ar libdeflatestatic.lib >/dev/null
    install -D -m644 "$src/libdeflate.h" "$PREFIX/include/libdeflate.h"
    install -D -m644 "$src/libdeflatestatic.lib" "$PREFIX/lib/libdeflate.a"
    printf '%s\n' "prefix=$PREFIX" "Name: libdeflate" "Description: fast DEFLATE (static)" "Version: 1.14" \
        'Cflags: -I${prefix}/include' 'Libs: -L${prefix}/lib -ldeflate' > "$PREFIX/lib/pkgconfig/libdeflate.pc"

    log "pugixml"
    src=$(debian_source pugixml)
    cmake -S "$src" -B "$CACHE/build-pugixml" "${CMAKE_CROSS[@]}" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
    cmake --build "$CACHE/build-pugixml" -j"$JOBS" >/dev/null
    cmake --install "$CACHE/build-pugixml" >/dev/null

    log "ICU (the common library)"
    src=$(debian_source icu)
    mkdir -p "$CACHE/build-icu-host" "$CACHE/build-icu"
    # A cross build asks for a configured build for this machine; building only the common and
    # stub data libraries needs none of its tools.
    ( cd "$CACHE/build-icu-host" && "$src/source/configure" --disable-tests --disable-samples \
          --disable-extras --disable-icuio --disable-layoutex >/dev/null \
      && make config/icucross.mk config/icucross.inc >/dev/null )
    # The case-folding tables are compiled into the common library; the data library is the stub.
    ( cd "$CACHE/build-icu" && "$src/source/configure" --host=$HOST --prefix="$PREFIX" \
          --with-cross-build="$CACHE/build-icu-host" --enable-static --disable-shared \
          --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex \
          --disable-tools --with-data-packaging=static >/dev/null \
      && mkdir -p lib bin && make -j"$JOBS" -C stubdata >/dev/null && make -j"$JOBS" -C common >/dev/null \
      && make -C common install >/dev/null && make -C stubdata install >/dev/null )
    printf '%s\n' "prefix=$PREFIX" "Name: icu-uc" "Description: ICU common library (static, stub data)" \
        "Version: 72.1" 'Cflags: -I${prefix}/include -DU_STATIC_IMPLEMENTATION' \
        'Libs: -L${prefix}/lib -lsicuuc -lsicudt' > "$PREFIX/lib/pkgconfig/icu-uc.pc"
}

# The licences of what is shipped, and where its source comes from, for the release's
# licences/ folder.
build_licences() {
    local out="$PREFIX/licences"
    rm -rf "$out" && mkdir -p "$out"
    local pkg src version
    for pkg in qtbase-opensource-src zlib libdeflate pugixml icu; do
        src=$(debian_source "$pkg")
        version=$(cd "$src" && dpkg-parsechangelog -S Version)
        mkdir -p "$out/$pkg"
        cp "$src/debian/copyright" "$out/$pkg/copyright.txt"
        # The full texts (Debian's copyright files point to /usr/share/common-licenses instead).
        find "$src" "$src/source" -maxdepth 1 -type f \( -name 'LICENSE*' -o -name 'COPYING*' \) \
            -exec cp {} "$out/$pkg/" \; 2>/dev/null || true
        echo "$pkg $version" >> "$out/sources.txt"
        rm -rf "$CACHE/src/$pkg"
    done
}

# Qt first: the longest, and the one whose failure matters most.
for s in "${STEPS[@]}"; do step "$s"; done

# The sources are not needed once built; the logs stay for reference.
rm -rf "$CACHE/src" "$CACHE"/build-*
log "done: $PREFIX"
echo "$PREFIX"
