#!/usr/bin/env bash
# Renders velmoexcel.svg into the PNG sizes the hicolor icon theme looks for. The PNGs are
# committed, so a build needs no SVG renderer; rerun this after changing the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" velmoexcel.svg -o "velmoexcel-$size.png"
done
