#!/usr/bin/env bash
# Redraws the dialogue-box pictures of the preview page (resources/preview/*.gif) with ImageMagick:
# a dark box in a bronze and gold frame, cut into the top, the repeated middle band and the bottom.
# Every row of the middle band is also a row of the top picture, so the box grows without a seam.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/preview
W=386
R=$((W - 1))

inside='#1b1713'
bronze='#4a3418'
gold='#c9a24a'
deepgold='#7a5a22'
gem='#8e1c1c'
rule='#2c251c'

ops=()

# The left and right edges of the frame, over the whole height h.
sides() {
    local l=$(( $1 - 1 ))
    ops+=(-fill "$bronze" -draw "rectangle 0,0 1,$l" -draw "rectangle $((R - 1)),0 $R,$l"
          -fill black -draw "line 2,0 2,$l" -draw "line $((R - 2)),0 $((R - 2)),$l"
          -fill "$gold" -draw "rectangle 3,0 4,$l" -draw "rectangle $((R - 4)),0 $((R - 3)),$l"
          -fill "$deepgold" -draw "line 5,0 5,$l" -draw "line $((R - 5)),0 $((R - 5)),$l"
          -fill black -draw "line 6,0 6,$l" -draw "line $((R - 6)),0 $((R - 6)),$l"
          -fill "$rule" -draw "line 14,0 14,$l" -draw "line $((R - 14)),0 $((R - 14)),$l")
}

# A horizontal edge whose outer row is y, drawn toward the inside by s (1 or -1).
edge() {
    local y=$1 s=$2
    ops+=(-fill "$bronze" -draw "rectangle 0,$(( s > 0 ? y : y - 1 )) $R,$(( s > 0 ? y + 1 : y ))"
          -fill black -draw "line 2,$((y + 2 * s)) $((R - 2)),$((y + 2 * s))"
          -fill "$gold" -draw "rectangle 3,$(( s > 0 ? y + 3 : y - 4 )) $((R - 3)),$(( s > 0 ? y + 4 : y - 3 ))"
          -fill "$deepgold" -draw "line 5,$((y + 5 * s)) $((R - 5)),$((y + 5 * s))"
          -fill black -draw "line 6,$((y + 6 * s)) $((R - 6)),$((y + 6 * s))")
}

# A gold diamond holding a red stone, centred on (x, y), of radius r.
jewel() {
    local x=$1 y=$2 r=$3 h=$(( $3 / 2 ))
    ops+=(-stroke black -fill "$gold" -draw "polygon $x,$((y - r)) $((x + r)),$y $x,$((y + r)) $((x - r)),$y"
          -stroke none -fill "$gem" -draw "polygon $x,$((y - h)) $((x + h)),$y $x,$((y + h)) $((x - h)),$y")
}

render() {
    convert -size "${W}x$1" "xc:$inside" "${ops[@]}" -colors 32 +dither "$out/$2"
    ops=()
}

sides 20
render 20 bg.gif

sides 160
edge 0 1
ops+=(-fill "$gold" -draw "rectangle 150,7 236,8")
jewel 193 8 9; jewel 7 7 6; jewel $((R - 7)) 7 6
render 160 top.gif

sides 44
edge 43 -1
ops+=(-fill "$gold" -draw "rectangle 150,35 236,36")
jewel 193 36 7; jewel 7 36 6; jewel $((R - 7)) 36 6
render 44 bottom.gif
