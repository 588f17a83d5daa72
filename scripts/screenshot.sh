#!/usr/bin/env bash
# Takes the README's pictures of the window under Xvfb: Olex to ROVA mode with
# a bundled example as source, after one Convert, so the preview shows the
# source's drawing and both summaries. Three sizes: 800 x 600 at 100 %, the
# same room at 150 % (1200 x 900), and a larger window at 200 %
# (2400 x 1500: the path boxes and the drawing take the extra room).
# Everything the window writes goes to a temporary HOME.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT_FOLDER]
set -euo pipefail
build=${1:-build}
outdir=${2:-docs}
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh --screenshot

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One picture: screen and window size in pixels, the scale factor, the file.
shoot() {
  local width=$1 height=$2 scale=$3 out=$4
  local home="$tmp/home-$scale"
  local work="$home/.local/share/Marvane/ROVA" charts="$home/Charts"
  mkdir -p "$work" "$charts" "$tmp/etc-xdg"
  cp examples/olex/fjord.gz "$charts/"
  # The target is named after the source at start-up, so it lands beside the copy.
  printf '[GENERAL]\r\nInFile=%s\r\nOutFile=%s\r\n' "$charts/fjord.gz" "$charts/fjord.gps" > "$work/dedevuru.ini"
  cat > "$tmp/shoot.sh" <<SHOT
#!/usr/bin/env bash
set -euo pipefail
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CONFIG_DIRS="$tmp/etc-xdg" XDG_RUNTIME_DIR="$tmp" SOURCE_DATE_EPOCH=1700000000 \
       QT_SCALE_FACTOR=$scale
"$root/$build/app/dedevuru-gui" &
pid=\$!
win=\$(xdotool search --sync --name 'ROVA Olex File Converter')
sleep 1
# There is no window manager: place and size the window, give it the
# keyboard, and convert with the Convert button's access key.
xdotool windowmove --sync "\$win" 0 0
xdotool windowsize --sync "\$win" $width $height
xdotool windowfocus --sync "\$win"
xdotool key alt+c
sleep 2
import -window "\$win" "$tmp/shot.png"
kill \$pid
SHOT
  chmod +x "$tmp/shoot.sh"
  xvfb-run -a -s "-screen 0 ${width}x${height}x24 -dpi 96" "$tmp/shoot.sh"
  mkdir -p "$outdir"
  cp "$tmp/shot.png" "$outdir/$out"
  echo "Wrote $outdir/$out"
}

shoot 800 600 1 dedevuru-gui.png
shoot 1200 900 1.5 dedevuru-gui-150.png
shoot 2400 1500 2 dedevuru-gui-200.png
