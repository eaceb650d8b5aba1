#!/usr/bin/env bash
# Draws the application icon (a dark rounded tile with three shelves of coloured blocks) and
# writes every size the host and the page use. Run by hand when the picture changes; the
# outputs in host/icons/ are committed so builds need no image tools.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/host/icons"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/icon.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="8" y="8" width="240" height="240" rx="48" fill="#1b2130"/>
  <g fill="#3a4458">
    <rect x="36" y="88" width="184" height="8" rx="3"/>
    <rect x="36" y="150" width="184" height="8" rx="3"/>
    <rect x="36" y="212" width="184" height="8" rx="3"/>
  </g>
  <rect x="44" y="40" width="26" height="48" rx="4" fill="#4cc2ff"/>
  <rect x="74" y="52" width="22" height="36" rx="4" fill="#ffb347"/>
  <rect x="100" y="34" width="30" height="54" rx="4" fill="#7ee081"/>
  <rect x="44" y="110" width="34" height="40" rx="4" fill="#ff6b8b"/>
  <rect x="82" y="102" width="22" height="48" rx="4" fill="#b38cff"/>
  <rect x="108" y="116" width="26" height="34" rx="4" fill="#4cc2ff"/>
  <rect x="44" y="170" width="22" height="42" rx="4" fill="#ffd84d"/>
  <rect x="70" y="178" width="30" height="34" rx="4" fill="#7ee081"/>
  <rect x="104" y="164" width="24" height="48" rx="4" fill="#ff6b8b"/>
</svg>
SVG
render() { convert -background none -density 384 "$tmp/icon.svg" -resize "$1x$1" "$2"; }
render 32 "$out/32x32.png"
render 128 "$out/128x128.png"
render 256 "$out/128x128@2x.png"
for s in 16 24 32 48 64 256; do render "$s" "$tmp/$s.png"; done
convert "$tmp"/16.png "$tmp"/24.png "$tmp"/32.png "$tmp"/48.png "$tmp"/64.png "$tmp"/256.png "$out/icon.ico"
cp "$tmp/icon.svg" "$out/icon.svg"
