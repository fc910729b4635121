#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a desktop and man would
# see it. Usage: check-install-tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"

# Exactly these files: the executables and what they and the desktop use, nothing else.
expected="bin/velmoexcel
bin/velmoexcel-cli
share/applications/velmoexcel.desktop
share/doc/velmoexcel/README.md
share/doc/velmoexcel/changelog.gz
share/doc/velmoexcel/copyright"
for size in 16 22 24 32 48 64 128 256; do
    expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/velmoexcel.png"
done
expected+=$'\n'"share/icons/hicolor/scalable/apps/velmoexcel.svg
share/man/man1/velmoexcel-cli.1.gz
share/man/man1/velmoexcel.1.gz"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] \
    || fail "installed files differ from the expected list:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"

# Both executables run from the installed tree and name the project's version.
[ "$("$root/bin/velmoexcel-cli" --version)" = "velmoexcel-cli $version" ] || fail "velmoexcel-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/velmoexcel" --version)" = "velmoexcel $version" ] \
    || fail "velmoexcel --version (it must not need a display)"

# The menu entry: valid, starting an installed program, offered for both workbook types.
entry="$root/share/applications/velmoexcel.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
key() { sed -n "s/^$1=//p" "$entry"; }
exec_name=$(key Exec | cut -d' ' -f1)
[ -x "$root/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
key Exec | grep -q ' %F$' || fail "Exec= does not take the files opened with it"
for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet application/vnd.ms-excel; do
    key MimeType | tr ';' '\n' | grep -qx "$type" || fail "MimeType= lacks $type"
done
key 'Name\[zh_CN\]' | grep -q '批量替换' || fail "no Chinese name"
[ -n "$(key Name)" ] && [ -n "$(key Comment)" ] && [ -n "$(key 'Comment\[zh_CN\]')" ] || fail "name or comment missing"

# The icon the entry names, where the hicolor theme looks: the SVG and each PNG at its size.
icon=$(key Icon)
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$icon.svg" || fail "scalable icon $icon.svg"
for size in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    python3 - "$png" "$size" <<'PY' || fail "icon $png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
size = int(sys.argv[2])
assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR'
assert struct.unpack('>II', data[16:24]) == (size, size)
PY
done

# The manual pages, where man looks for section 1, naming the program and its version.
for page in velmoexcel-cli velmoexcel; do
    file="$root/share/man/man1/$page.1.gz"
    gzip -dc "$file" | grep -q "^\.TH $(tr a-z A-Z <<<"$page") 1 .*VelmoEXCEL $version" || fail "man page $page"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man $page warns: $warnings"
        LC_ALL=C.UTF-8 MANPATH="$root/share/man" man -w "$page" | grep -q "$file" || fail "man -w $page"
    fi
done
echo "installed tree is complete"
