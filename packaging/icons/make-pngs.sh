#!/usr/bin/env bash
# Renders velmoexcel.svg into the PNG sizes the hicolor icon theme looks for, and the Windows
# icon. The PNGs and the .ico are committed, so a build needs no renderer; rerun this after
# changing the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" velmoexcel.svg -o "velmoexcel-$size.png"
done
# The Windows icon (executables, installer, shortcuts) holds the sizes Explorer picks from.
# Needs ImageMagick's convert.
convert velmoexcel-16.png velmoexcel-24.png velmoexcel-32.png velmoexcel-48.png \
        velmoexcel-64.png velmoexcel-128.png velmoexcel-256.png velmoexcel.ico
