#!/usr/bin/env bash
# Makes the Windows release from a cross-built tree: a folder that runs from anywhere (the two
# executables, exactly the DLLs they load, Qt's windows platform and windowsvista style plugins,
# the licences of what is shipped), zipped, and the NSIS installer around the same folder.
#
#   packaging/windows/package.sh BUILD_DIR DEPS_PREFIX OUT_DIR VERSION
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD=$(realpath -m "$1") PREFIX=$2 OUT=$(realpath -m "$3") VERSION=$4
NAME="velmoexcel-$VERSION-win64"
STAGE="$BUILD/release/$NAME"

rm -rf "$BUILD/release" && mkdir -p "$STAGE/platforms" "$STAGE/styles" "$STAGE/licences" "$OUT"
cp "$BUILD/app/velmoexcel.exe" "$BUILD/cli/velmoexcel-cli.exe" "$STAGE/"
cp "$PREFIX/qt/plugins/platforms/qwindows.dll" "$STAGE/platforms/"
cp "$PREFIX/qt/plugins/styles/qwindowsvistastyle.dll" "$STAGE/styles/"
x86_64-w64-mingw32-strip --strip-unneeded "$STAGE"/*.exe "$STAGE"/*/*.dll

# The DLLs the executables and plugins load, found where they were built; Windows' own DLLs
# are not in these folders and stay out.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++ -print-libgcc-file-name)")
search=("$PREFIX/qt/bin" "$PREFIX/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)
find_dll() {
    local d
    for d in "${search[@]}"; do
        local hit
        hit=$(find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
        [ -n "$hit" ] && { echo "$hit"; return 0; }
    done
    return 1
}
pending=("$STAGE"/*.exe "$STAGE"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [ -e "$STAGE/$dll" ] && continue
        if path=$(find_dll "$dll"); then
            cp "$path" "$STAGE/$dll"
            x86_64-w64-mingw32-strip --strip-unneeded "$STAGE/$dll"
            pending+=("$STAGE/$dll")
        fi
    done
done

# Licences: ours, then each library's, with where its source comes from.
cp "$ROOT/LICENSE" "$STAGE/licences/VelmoEXCEL-LICENSE.txt"
cp -r "$PREFIX/licences/." "$STAGE/licences/"
{
    echo "VelmoEXCEL $VERSION for Windows: what is shipped, and where its source comes from"
    echo
    echo "VelmoEXCEL itself is under the MIT licence (VelmoEXCEL-LICENSE.txt)."
    echo
    echo "Qt 5 (Qt5Core.dll, Qt5Gui.dll, Qt5Widgets.dll and the plugins in platforms\\ and styles\\)"
    echo "is used under the GNU Lesser General Public License version 3 (qtbase-opensource-src\\"
    echo "LICENSE.LGPL3 and LICENSE.GPL3). It is linked dynamically: you may replace these DLLs"
    echo "with your own build of the same Qt version. The DLLs were built unmodified, apart from"
    echo "Debian's patches, from Debian's source package named below (apt-get source"
    echo "qtbase-opensource-src, or https://sources.debian.org/src/qtbase-opensource-src/)."
    echo
    echo "zlib, libdeflate, pugixml and ICU (case folding) are linked in or shipped as DLLs under"
    echo "their own licences (the folders of the same names); libwinpthread-1.dll comes from"
    echo "Debian's mingw-w64 runtime (MIT and ZPL licences), libstdc++-6.dll and"
    echo "libgcc_s_seh-1.dll from Debian's GCC for mingw-w64 (GPL-3 with the GCC Runtime Library"
    echo "Exception, which allows shipping them with any program)."
    echo
    echo "Debian source packages the Windows libraries were built from:"
    sed 's/^/  /' "$PREFIX/licences/sources.txt"
} > "$STAGE/licences/README.txt"
rm -f "$STAGE/licences/sources.txt"
# Windows readers of the text files expect CRLF.
find "$STAGE/licences" -type f -name '*.txt' -exec sed -i 's/\r*$/\r/' {} +

# The zip: one folder, reproducible order.
( cd "$BUILD/release" && rm -f "$OUT/$NAME.zip" && find "$NAME" -print | LC_ALL=C sort | zip -q -X -@ "$OUT/$NAME.zip" )

# The uninstaller removes exactly the files installed (deepest folders last).
list="$BUILD/release/uninstall-list.nsh"
( cd "$STAGE" && find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
  cd "$STAGE" && find . -mindepth 1 -type d | LC_ALL=C sort -r | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|' ) > "$list"

# The installer's licence page: ours first, then what it says about Qt.
licence="$BUILD/release/licence.txt"
{ cat "$ROOT/LICENSE"; echo; echo "--------"; echo; cat "$STAGE/licences/README.txt"; } | sed 's/\r*$/\r/' > "$licence"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DSTAGE_LIST="$list" \
    -DLICENCE="$licence" -DICON="$ROOT/packaging/icons/velmoexcel.ico" \
    -DOUTFILE="$OUT/VelmoEXCEL-$VERSION-setup.exe" "$HERE/installer.nsi"
echo "$OUT/$NAME.zip"
echo "$OUT/VelmoEXCEL-$VERSION-setup.exe"
