#!/usr/bin/env bash
# Takes the README's picture of the window under Xvfb: Olex to ROVA mode with
# a bundled example as source, after one Convert, so the preview shows the
# source's drawing and both summaries. Everything the window writes goes to
# a temporary HOME.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG]
set -euo pipefail
build=${1:-build}
out=${2:-docs/dedevuru-gui.png}
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh --screenshot

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
work="$tmp/home/.local/share/Marvane/ROVA"
charts="$tmp/home/Charts"
mkdir -p "$work" "$charts" "$tmp/etc-xdg"
cp examples/olex/fjord.gz "$charts/"
# The target is named after the source at start-up, so it lands beside the copy.
printf '[GENERAL]\r\nInFile=%s\r\nOutFile=%s\r\n' "$charts/fjord.gz" "$charts/fjord.gps" > "$work/dedevuru.ini"

cat > "$tmp/shoot.sh" <<SHOT
#!/usr/bin/env bash
set -euo pipefail
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
       XDG_CONFIG_DIRS="$tmp/etc-xdg" XDG_RUNTIME_DIR="$tmp" SOURCE_DATE_EPOCH=1700000000
"$root/$build/app/dedevuru-gui" &
pid=\$!
win=\$(xdotool search --sync --name 'ROVA Olex File Converter')
sleep 1
# There is no window manager: give the window the keyboard. The focus
# starts on the first Browse button; two tabs reach Convert.
xdotool windowfocus --sync "\$win"
xdotool key Tab Tab space
sleep 2
import -window "\$win" "$tmp/shot.png"
kill \$pid
SHOT
chmod +x "$tmp/shoot.sh"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$tmp/shoot.sh"
mkdir -p "$(dirname "$out")"
cp "$tmp/shot.png" "$out"
echo "Wrote $out"
