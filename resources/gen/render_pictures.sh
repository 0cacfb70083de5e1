#!/bin/bash
# Renders the picture list into the program folder.
#
#   render_pictures.sh LIST SVG_DIR PROGRAM_FOLDER RSVG_CONVERT IM_CONVERT
#
# LIST rows: source | output | WxH [| frames delay] (see pictures.txt).
set -euo pipefail
list=$1 svg_dir=$2 out_dir=$3 rsvg=$4 im=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' <<< "$1"; }

render_png() {  # svg w h out.png
    "$rsvg" --width "$2" --height "$3" --keep-aspect-ratio --format png --output "$4" "$1"
}

render_gif() {  # svg w h frames delay out.gif
    local svg=$1 w=$2 h=$3 n=$4 delay=$5 out=$6 frames=()
    grep -q 'rotate(0 ' "$svg" || { echo "$svg: no \"rotate(0 \" group to turn" >&2; return 1; }
    for ((i = 0; i < n; i++)); do
        local angle=$((i * 360 / n))
        sed "s/rotate(0 /rotate($angle /" "$svg" > "$tmp/frame.svg"
        render_png "$tmp/frame.svg" "$w" "$h" "$tmp/frame_$i.png"
        frames+=("$tmp/frame_$i.png")
    done
    "$im" -delay "$delay" -loop 0 -dispose Background "${frames[@]}" "$out"
}

line_no=0
while IFS= read -r line || [ -n "$line" ]; do
    line_no=$((line_no + 1))
    line=$(trim "${line%%#*}")
    [ -z "$line" ] && continue
    IFS='|' read -r src out size anim <<< "$line"
    src=$(trim "$src") out=$(trim "$out") size=$(trim "$size") anim=$(trim "${anim:-}")
    if [[ ! $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
        echo "$list:$line_no: size is WIDTHxHEIGHT" >&2
        exit 1
    fi
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
    mkdir -p "$out_dir/$(dirname "$out")"
    case "$out" in
    *.png) render_png "$svg_dir/$src" "$w" "$h" "$out_dir/$out" ;;
    *.bmp)
        render_png "$svg_dir/$src" "$w" "$h" "$tmp/picture.png"
        "$im" "$tmp/picture.png" -background white -alpha remove -alpha off -type TrueColor "BMP3:$out_dir/$out"
        ;;
    *.gif)
        read -r frames delay <<< "$anim"
        if [[ ! ${frames:-} =~ ^[0-9]+$ || ! ${delay:-} =~ ^[0-9]+$ || $frames -lt 1 ]]; then
            echo "$list:$line_no: an animation needs its frame count and delay" >&2
            exit 1
        fi
        render_gif "$svg_dir/$src" "$w" "$h" "$frames" "$delay" "$out_dir/$out"
        ;;
    *)
        echo "$list:$line_no: unknown picture format of $out" >&2
        exit 1
        ;;
    esac
done < "$list"
