#!/usr/bin/env bash
# Builds Korvalen's pictures (splash, title strip, web banner, navigation
# arrows and the window icon) into resources/.  Safe to run again: every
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

# --- icons: icon.png 32x32 and art/icons/korvalen-{64,128,256}.png ---------
# A dark rounded tile with a serif "K" and an accent bookmark ribbon,
# transparent corners.  Each size is drawn at its real size from the same
# 32-unit design (coordinates multiplied by size/32), so the edges stay crisp
# instead of being blown up from the small one.  The border keeps about one
# pixel per 32 px, the lettering is set in the font at the scaled size.
icon() {
    local size=$1 file=$2
    awk -v n="$size" 'BEGIN {
        s = n / 32
        sw = (s < 1.5) ? 1 : int(s + 0.5)          # border width in pixels
        h = sw / 2                                  # keeps the border inside the tile
        printf "SW=%s\n", sw
        printf "RECT=roundrectangle %g,%g %g,%g %g,%g\n", h, h, n - h, n - h, 6 * s, 6 * s
        printf "RIBBON=polygon %g,%g %g,%g %g,%g %g,%g %g,%g\n", \
            23 * s, sw, 28 * s, sw, 28 * s, 12 * s, 25.5 * s, 9.5 * s, 23 * s, 12 * s
        printf "POINT=%g\n", 21 * s
        printf "OFFSET=%+g%+g\n", -2 * s, 1 * s
    }' >"$tmp/icon-$size.vars"
    local SW RECT RIBBON POINT OFFSET
    while IFS='=' read -r key value; do
        printf -v "$key" '%s' "$value"
    done <"$tmp/icon-$size.vars"
    convert -size "${size}x${size}" xc:none \
            -fill '#1c1c44' -stroke '#6c6cc0' -strokewidth "$SW" \
            -draw "$RECT" \
            -stroke none -fill "$ACCENT" \
            -draw "$RIBBON" \
            -font "$SERIF_BOLD" -pointsize "$POINT" -fill "$INK" \
            -gravity center -annotate "$OFFSET" 'K' \
            -strip -define png:color-type=6 "PNG32:$file"
}
icon 32 "$out/icon.png"
mkdir -p "$out/art/icons"
for size in 64 128 256; do
    icon "$size" "$out/art/icons/korvalen-$size.png"
done

echo "make-art.sh: pictures written to $out"
