#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert,
# from librsvg2-bin). The PNGs are kept in the repository so that building
# needs no renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 64 128 256 512; do
    rsvg-convert --width "$size" --height "$size" org.orvane.Orvane.svg -o "org.orvane.Orvane-$size.png"
done
