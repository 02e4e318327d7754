#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick (Debian imagemagick, fonts-dejavu-core):
#   data/about-banner.jpg  the About window's 400 x 60 banner, a baseline JFIF colour JPEG
#   data/vantor-scope.png  the 32 x 32, 256-colour program icon: a scope screen, two traces
#   data/icons/vantor-scope.svg  the same icon drawn as shapes, from which the build makes the
#                          desktop's icons at every size (the 32 x 32 one looks as the PNG)
# The results are committed; run this again only to change them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fonts=/usr/share/fonts/truetype/dejavu
data="$root/data"

# Polyline points of `periods` sine periods across `width` pixels from column `left`, centred
# on row `mid`.
sine_points() {
  local left=$1 width=$2 mid=$3 amplitude=$4 periods=$5 phase=$6
  awk -v l="$left" -v w="$width" -v m="$mid" -v a="$amplitude" -v p="$periods" -v ph="$phase" '
    BEGIN { for (x = 0; x < w; x++) printf "%d,%.1f ", l + x, m - a * sin(6.2831853 * p * x / w + ph) }'
}

# Banner: a navy to teal gradient from left to right, a faint green trace, the name in yellow.
convert -size 60x400 gradient:'#0000a0-#006070' -rotate -90 \
  -fill none -stroke '#40c040' -strokewidth 1.5 \
  -draw "polyline $(sine_points 0 400 30 18 2.5 0.6)" \
  -stroke none -fill '#ffff00' -font "$fonts/DejaVuSans-Bold.ttf" -pointsize 30 \
  -gravity center -annotate +8+0 'Vantor Scope' \
  -strip -type TrueColor -colorspace sRGB -interlace none -sampling-factor 2x2,1x1,1x1 \
  -quality 92 "JPEG:$data/about-banner.jpg"

# Icon: a grey case, a blue screen with a silver centre cross, a yellow and a lime trace.
convert -size 32x32 xc:'#a0a0a0' \
  -fill '#505050' -draw 'rectangle 0,0 31,31' \
  -fill '#a0a0a0' -draw 'rectangle 1,1 30,30' \
  -fill '#0000a0' -stroke '#202020' -draw 'rectangle 3,3 28,28' \
  -stroke '#c0c0c0' -draw 'line 4,16 27,16' -draw 'line 16,4 16,27' \
  -fill none -stroke '#ffff00' -draw "polyline $(sine_points 4 24 11 6 1 0)" \
  -stroke '#00ff00' -draw "polyline $(sine_points 4 24 21 4 2 1.5)" \
  -strip -define png:exclude-chunks=date,time "PNG8:$data/vantor-scope.png"

# The same icon as SVG: ImageMagick's coordinates name pixel centres, SVG's pixel corners, so
# every point moves by half a pixel, and 1-pixel strokes then cover the same pixels.
svg_points() {
  sine_points "$@" | awk '{ for (i = 1; i <= NF; i++) { split($i, p, ",");
    printf "%s%.1f,%.2f", (i > 1 ? " " : ""), p[1] + 0.5, p[2] + 0.5 } }'
}
cat >"$data/icons/vantor-scope.svg" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>Vantor Scope</title>
  <rect x="0" y="0" width="32" height="32" fill="#505050"/>
  <rect x="1" y="1" width="30" height="30" fill="#a0a0a0"/>
  <rect x="3.5" y="3.5" width="25" height="25" fill="#0000a0" stroke="#202020" stroke-width="1"/>
  <path d="M4 16.5H28M16.5 4V28" fill="none" stroke="#c0c0c0" stroke-width="1"/>
  <polyline points="$(svg_points 4 24 11 6 1 0)" fill="none" stroke="#ffff00" stroke-width="1"/>
  <polyline points="$(svg_points 4 24 21 4 2 1.5)" fill="none" stroke="#00ff00" stroke-width="1"/>
</svg>
SVG
