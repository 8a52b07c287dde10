#!/usr/bin/env bash
# Renders the program's pictures, ui/icons/svg/<name>.svg, to
# ui/icons/png/<name>.png (8-bit RGBA at the picture's own size) and checks
# each result; and the application icon, ui/app/icons/zqc.svg, to
# ui/app/icons/zqc-<N>.png at each size of app_sizes (the windows' icon
# bundle and the hicolor theme's PNG sizes). The PNG files are committed, so
# the build needs no renderer: run this after changing a picture, then rebuild.
#
#   scripts/render-icons.sh            render and check every picture
#   scripts/render-icons.sh --sheet [file]
#                                      also write a contact sheet for review
#                                      (default /tmp/icons-sheet.png)
#
# Needs rsvg-convert (Debian librsvg2-bin) and ImageMagick (imagemagick).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
svg_dir="$root/ui/icons/svg"
png_dir="$root/ui/icons/png"
app_dir="$root/ui/app/icons"
app_sizes=(16 24 32 48 64 128 256)
convert=/usr/bin/convert
identify=/usr/bin/identify
montage=/usr/bin/montage

# name and size of each picture, in the order of IconId.
icons=(
  "IconNew 32" "IconView 16" "IconEdit 16" "IconDelete 24" "IconCopy 16"
  "IconDownload 16" "IconPreferences 16" "IconReload 16" "IconPdf 16"
  "IconZip 16" "IconChm 16" "IconLink 16" "IconCode 48" "IconBusy 24"
)

sheet=""
case "${1:-}" in
  "") ;;
  --sheet) sheet=${2:-/tmp/icons-sheet.png} ;;
  *) echo "usage: $0 [--sheet [file]]" >&2; exit 2 ;;
esac

for tool in rsvg-convert "$convert" "$identify"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (Debian packages librsvg2-bin, imagemagick)" >&2
    exit 127
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zqc-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT

# render NAME SVG PNG SIZE: one picture at SIZE x SIZE, checked.
failed=0
render() {
  local name=$1 svg=$2 png=$3 size=$4
  if [ ! -f "$svg" ]; then
    echo "$name: $svg is missing" >&2
    failed=1
    return
  fi
  local tmp="$work/$name-$size-rendered.png"
  rsvg-convert --format=png --width="$size" --height="$size" "$svg" --output="$tmp"
  # PNG32: always 8-bit RGBA with no ancillary chunks, whatever the renderer
  # chose, so the program's decoder sees one kind of file.
  "$convert" "$tmp" -strip -define png:exclude-chunks=date,time PNG32:"$png"
  local got
  got=$("$identify" -format '%w %h %[channels] %z' "$png")
  if [ "$got" != "$size $size srgba 8" ]; then
    echo "$name: got '$got', expected '$size $size srgba 8'" >&2
    failed=1
  else
    echo "$name: ${size}x${size} RGBA"
  fi
}

mkdir -p "$png_dir"
for entry in "${icons[@]}"; do
  read -r name size <<<"$entry"
  render "$name" "$svg_dir/$name.svg" "$png_dir/$name.png" "$size"
done
for size in "${app_sizes[@]}"; do
  render zqc "$app_dir/zqc.svg" "$app_dir/zqc-$size.png" "$size"
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi

if [ -n "$sheet" ]; then
  if ! command -v "$montage" >/dev/null; then
    echo "$0: $montage is missing (imagemagick)" >&2
    exit 127
  fi
  # One row per picture: drawn at 4x on white; then as the program shows it
  # (buttons: the middle 24 x 24 unscaled; rows: scaled to 16 x 16), blown up
  # 4x pixel for pixel, on white and on the window's yellow and beige.
  tiles=()
  for entry in "${icons[@]}"; do
    read -r name size <<<"$entry"
    png="$png_dir/$name.png"
    rsvg-convert --width=$((size * 4)) --height=$((size * 4)) --background-color=white \
      "$svg_dir/$name.svg" --output="$work/$name-big.png"
    case "$name" in
      IconNew) "$convert" "$png" -gravity center -crop 24x24+0+0 +repage "$work/$name-shown.png" ;;
      IconDelete | IconBusy) cp "$png" "$work/$name-shown.png" ;;
      *) "$convert" "$png" -filter Lanczos -resize 16x16 "$work/$name-shown.png" ;;
    esac
    for background in white '#F8E7B6' '#FDFDB7' '#FFFFE1'; do
      "$convert" "$work/$name-shown.png" -background "$background" -flatten \
        -filter point -resize 400% "$work/$name-$background.png"
    done
    tiles+=("$work/$name-big.png" "$work/$name-white.png" "$work/$name-#F8E7B6.png"
            "$work/$name-#FDFDB7.png" "$work/$name-#FFFFE1.png")
  done
  "$montage" "${tiles[@]}" -tile 5x -geometry '192x192+6+6>' -gravity center \
    -background '#d0d0d0' "$sheet"
  echo "contact sheet: $sheet"
fi
