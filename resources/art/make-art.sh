#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Builds Korvalen's pictures (splash, title strip, web banner, navigation
# arrows and the window icon in every size) into resources/.  Safe to run again: every
# file is simply rewritten.  Needs ImageMagick's `convert` and the Debian
# DejaVu and Liberation fonts.
#
#   resources/art/make-art.sh [output-directory]
#
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$(dirname "$here")}"
mkdir -p "$out"

command -v convert >/dev/null || { echo "make-art.sh: ImageMagick 'convert' not found" >&2; exit 1; }

find_font() {
    local f
    for f in "$@"; do
        if [[ -r "$f" ]]; then printf '%s\n' "$f"; return 0; fi
    done
    echo "make-art.sh: none of these fonts is installed: $*" >&2
    exit 1
}

dejavu=/usr/share/fonts/truetype/dejavu
liberation=/usr/share/fonts/truetype/liberation2
SERIF_BOLD=$(find_font "$dejavu/DejaVuSerif-Bold.ttf" /usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf "$liberation/LiberationSerif-Bold.ttf")
SERIF_ITALIC=$(find_font "$dejavu/DejaVuSerif-Italic.ttf" "$liberation/LiberationSerif-Italic.ttf")
SANS=$(find_font "$dejavu/DejaVuSans.ttf" "$liberation/LiberationSans-Regular.ttf")
SANS_BOLD=$(find_font "$dejavu/DejaVuSans-Bold.ttf" "$liberation/LiberationSans-Bold.ttf")
SANS_COND=$(find_font "$dejavu/DejaVuSansCondensed.ttf" "$SANS")

# Same output on every run: no timestamps or other chunks that change.
JPEG=(-strip -colorspace sRGB -sampling-factor 4:4:4 -quality 92)

# Palette
ACCENT='#a8a8f0'       # pale violet-blue used for arrows and rules
ACCENT_LIGHT='#d4d4ff'
INK='#f2f0ea'          # warm off-white lettering

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- splash.jpg 300x120 -----------------------------------------------------
# Deep blue-black gradient with a faint vignette, the name in a bold serif,
# a thin accent rule and a letter-spaced subtitle.
convert -size 300x120 radial-gradient:'#20204a'-'#05050d' \
        -gravity center -crop 300x120+0+0 +repage \
        \( -size 300x120 xc:none -fill none -stroke "$ACCENT" -strokewidth 1 \
           -draw "line 96,76 204,76" -stroke none -channel A -evaluate multiply 0.7 +channel \) \
        -composite \
        \( -size 300x120 xc:none -font "$SERIF_BOLD" -pointsize 38 -kerning 0.5 \
           -fill black -gravity center -annotate +1-12 'Korvalen' -blur 0x1.5 \) \
        -composite \
        -font "$SERIF_BOLD" -pointsize 38 -kerning 0.5 -fill "$INK" \
        -gravity center -annotate +0-14 'Korvalen' \
        -font "$SANS" -pointsize 11 -kerning 3 -fill "$ACCENT_LIGHT" \
        -annotate +0+26 'ENCYKLOPEDIA' \
        -font "$SERIF_ITALIC" -pointsize 10 -kerning 0 -fill "$ACCENT" \
        -gravity southeast -annotate +8+6 'wydanie 1.0' \
        "${JPEG[@]}" "$out/splash.jpg"

# --- title.jpg 400x50 -------------------------------------------------------
convert -size 400x50 xc:black \
        -font "$SERIF_BOLD" -pointsize 26 -kerning 0.5 -fill "$INK" \
        -gravity center -annotate +0+0 'Korvalen 1.0' \
        "${JPEG[@]}" "$out/title.jpg"

# --- banner.jpg 400x50 ------------------------------------------------------
# A band with the publisher's address on the left and a slogan on the right.
convert -size 400x50 gradient:'#2a2a66'-'#101030' \
        -fill "$ACCENT" -draw 'rectangle 0,0 399,1' -draw 'rectangle 0,48 399,49' \
        -font "$SANS_BOLD" -pointsize 17 -kerning 0.3 -fill white \
        -gravity west -annotate +14-1 'www.korvalen.example' \
        -font "$SANS_COND" -pointsize 12 -fill "$ACCENT_LIGHT" \
        -gravity east -annotate +14-7 'Wiedza pod ręką —' \
        -annotate +14+8 'zajrzyj do nas!' \
        "${JPEG[@]}" "$out/banner.jpg"

# --- navigation arrows 50x30 -----------------------------------------------
# One arrowhead (a notched chevron) is drawn pointing left; the right one is
# its mirror image, so both stay identical in shape.  Drawn 4x larger and
# reduced, which gives clean antialiased edges at 50x30.
arrow_shape() {
    convert -size 200x120 xc:black -fill "$ACCENT" -stroke none \
            -draw 'polygon 58,60 132,20 114,60 132,100' \
            -resize 50x30! "$1"
}
arrow_shape "$tmp/left.png"

# Highlighted variant: the same arrowhead laid over a soft light halo.  The
# halo is the arrow's silhouette, widened by a pixel and blurred; the arrow is
# then put back on top through its own (antialiased) coverage mask so its
# colour and edges are unchanged.
glow() {
    convert "$1" -colorspace gray -threshold 5% \
            -morphology dilate disk:1 -blur 0x2.2 -evaluate multiply 1.0 \
            -colorspace sRGB +level-colors black,'#c8c8ff' "$tmp/halo.png"
    convert "$tmp/halo.png" "$1" \( "$1" -colorspace gray -level 0%,66% \) \
            -composite "$2"
}
glow "$tmp/left.png" "$tmp/left-lit.png"

convert "$tmp/left.png"              "${JPEG[@]}" "$out/lewo1.jpg"
convert "$tmp/left-lit.png"          "${JPEG[@]}" "$out/lewo2.jpg"
convert "$tmp/left.png"     -flop    "${JPEG[@]}" "$out/prawo1.jpg"
convert "$tmp/left-lit.png" -flop    "${JPEG[@]}" "$out/prawo2.jpg"

# --- icons: icon.png 32x32, art/icons/korvalen-{16,48,64,128,256}.png and
# art/icons/korvalen.svg ------------------------------------------------------
# A dark rounded tile with a serif "K" and an accent bookmark ribbon,
# transparent corners.  One 32-unit design, below, gives every size: each
# PNG is drawn at its real size (coordinates multiplied by size/32), so the
# edges stay crisp instead of being blown up from a small one, and the SVG
# is the same shapes unscaled.  The border keeps about one pixel per 32 px.
# The letter is drawn as shapes, not set in a font, so the SVG looks the
# same everywhere.
ICON_TILE='#1c1c44'
ICON_BORDER='#6c6cc0'
ICON_RIBBON=(23,0 28,0 28,12 25.5,9.5 23,12)
ICON_K=(
    # stem with its top and bottom serifs
    "6.6,8.6 13.8,8.6 13.8,9.9 12.2,9.9 12.2,23.3 13.8,23.3 13.8,24.6 6.6,24.6 6.6,23.3 8.2,23.3 8.2,9.9 6.6,9.9"
    # upper arm, from the stem up to the right, with its serif
    "12.2,16.3 17.8,9.9 16.1,9.9 16.1,8.6 21.5,8.6 21.5,9.9 19.9,9.9 12.2,18.9"
    # leg, from the arm down to the right, with its serif
    "13.4,15.4 16,14.1 20.3,23.3 21.7,23.3 21.7,24.6 15.4,24.6 15.4,23.3 16.7,23.3"
)

# Prints a polygon's points multiplied by $1.
scaled() {
    local factor=$1
    shift
    awk -v s="$factor" '{
        for (i = 1; i <= NF; i++) {
            split($i, p, ",")
            printf "%s%g,%g", (i > 1 ? " " : ""), p[1] * s, p[2] * s
        }
    }' <<<"$*"
}

icon() {
    local size=$1 file=$2 s sw h ribbon draw=() shape
    s=$(awk -v n="$size" 'BEGIN { print n / 32 }')
    sw=$(awk -v s="$s" 'BEGIN { print (s < 1.5) ? 1 : int(s + 0.5) }')
    h=$(awk -v w="$sw" 'BEGIN { print w / 2 }')
    # The ribbon hangs from the border's inner edge.
    ribbon=$(scaled "$s" "${ICON_RIBBON[*]}" | awk -v w="$sw" '{
        for (i = 1; i <= NF; i++) {
            split($i, p, ",")
            printf "%s%g,%g", (i > 1 ? " " : ""), p[1], (p[2] == 0 ? w : p[2])
        }
    }')
    for shape in "${ICON_K[@]}"; do
        draw+=(-draw "polygon $(scaled "$s" "$shape")")
    done
    convert -size "${size}x${size}" xc:none \
            -fill "$ICON_TILE" -stroke "$ICON_BORDER" -strokewidth "$sw" \
            -draw "roundrectangle $h,$h $(awk -v n="$size" -v h="$h" -v s="$s" \
                'BEGIN { printf "%g,%g %g,%g", n - h, n - h, 6 * s, 6 * s }')" \
            -stroke none -fill "$ACCENT" -draw "polygon $ribbon" \
            -fill "$INK" "${draw[@]}" \
            -strip -define png:color-type=6 "PNG32:$file"
}

icon_svg() {
    local file=$1 shape
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n'
        printf '<!-- Korvalen icon, made by resources/art/make-art.sh -->\n'
        printf '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
        printf '  <rect x="0.5" y="0.5" width="31" height="31" rx="6" ry="6" fill="%s" stroke="%s" stroke-width="1"/>\n' \
            "$ICON_TILE" "$ICON_BORDER"
        printf '  <polygon points="%s" fill="%s"/>\n' \
            "$(scaled 1 "${ICON_RIBBON[*]}" | sed 's/,0 /,1 /g')" "$ACCENT"
        for shape in "${ICON_K[@]}"; do
            printf '  <polygon points="%s" fill="%s"/>\n' "$shape" "$INK"
        done
        printf '</svg>\n'
    } >"$file"
}

icon 32 "$out/icon.png"
mkdir -p "$out/art/icons"
for size in 16 48 64 128 256; do
    icon "$size" "$out/art/icons/korvalen-$size.png"
done
icon_svg "$out/art/icons/korvalen.svg"

echo "make-art.sh: pictures written to $out"
