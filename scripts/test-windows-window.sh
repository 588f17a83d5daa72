#!/usr/bin/env bash
# Drives the Win32 window dedevuru-gui.exe under Wine by keyboard, on a
# virtual X display of its own, and checks what only that window shows:
#  - it starts, takes a source and a target typed through the access keys
#    of their labels (in a folder named beyond code page 1252), converts
#    (Alt+C) a golden file byte-exact, and asks
#    before overwriting that target (a question titled "ROVA Olex Help",
#    answered No by its access key, Alt+N: the target stays as it was;
#    the focus is back in the window, so Enter converts again);
#  - the preferences dialog "OlexPrefFrm" opens in "ROVA to Olex" mode; OK
#    stores a typed waypoint layer, Cancel (Escape) drops another;
#  - F1 opens the help window "ROVA Olex Help" (DedeVuruHlp.chm beside the
#    program);
#  - Alt+F4 closes the window and the program ends; the settings file it
#    wrote (in the roaming application data + \Marvane\ROVA) is compared
#    byte for byte with the file written out below by hand, and the
#    registry holds that work folder; the user folder Documents\My ROVA
#    was made.
# Usage: scripts/test-windows-window.sh EXE [WINEPREFIX]
#   EXE: dedevuru-gui.exe (the build's, or an installed one)
#   WINEPREFIX: a test prefix to use (its HKCU\Software\Marvane\ROVA key and
#   its dedevuru.ini are removed first); without it a fresh prefix is made
#   and removed at the end. Never give it a prefix whose settings matter.
# SCREENSHOT=file.png also saves the window after its Convert.
set -euo pipefail
export LC_ALL=C.UTF-8  # typed and compared texts are UTF-8

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(realpath "${1:?usage: test-windows-window.sh EXE [WINEPREFIX]}")
prefix=${2:-}
[ -f "$exe" ] || { echo "test-windows-window: no $exe" >&2; exit 1; }
for tool in Xvfb xdotool wine winepath; do
  command -v "$tool" >/dev/null || { echo "test-windows-window: $tool is missing (scripts/install-deps.sh --windows)" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-window.XXXXXX")
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
own_prefix=false
if [ -z "$prefix" ]; then
  own_prefix=true
  prefix=$tmp/prefix
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share \
    XDG_CACHE_HOME=$tmp/home/.cache
  mkdir -p "$HOME" "$prefix"
fi
export WINEPREFIX=$prefix
xvfb_pid=
app_pid=
made=()
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for f in "${made[@]}"; do rm -f "$f"; done
  [ -n "${work:-}" ] && rmdir "$work" 2>/dev/null || true
  $own_prefix && { wineserver -k >/dev/null 2>&1 || true; }
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "test-windows-window: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$tmp/failed.png" 2>/dev/null &&
    cp "$tmp/failed.png" "${TMPDIR:-/tmp}/dedevuru-window-failed.png" &&
    echo "test-windows-window: the screen is in ${TMPDIR:-/tmp}/dedevuru-window-failed.png" >&2
  exit 1
}

# A display of our own; no window manager: Wine keeps the focus itself.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")

if $own_prefix; then
  wineserver -p
  wineboot -i >/dev/null 2>&1
fi
winvar() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(winvar APPDATA)
profile=$(winvar USERPROFILE)
[ -n "$appdata" ] && [ -n "$profile" ] || fail "no APPDATA or USERPROFILE in the prefix"
workfolder="$appdata\\Marvane\\ROVA"
ini=$(winepath -u "$workfolder\\dedevuru.ini" 2>/dev/null)
# A first start: no work folder recorded, no settings file.
wine reg delete 'HKCU\Software\Marvane\ROVA' /f >/dev/null 2>&1 || true
rm -f "$ini"

# The golden source in a folder of the user's Documents whose name code page
# 1252 holds only in part ("ø" it has, "Ω" not), typed as Windows paths.
charts_win="$profile\\Documents\\Sjøkart Ωmega"
work=$(winepath -u "$charts_win" 2>/dev/null)
[ -n "$work" ] || fail "no Documents folder in the prefix"
mkdir -p "$work"
rm -f "$work/routes.gps"
cp "$root/tests/data/olex2rova/routes.gz" "$work/"
made=("$work/routes.gz" "$work/routes.gps")
source_win="$charts_win\\routes.gz"
target_win="$charts_win\\routes.gps"

caption='ROVA Olex File Converter - V1.20'
# The first visible window whose title is exactly $1, within $2 seconds.
wait_window() {
  local end=$((SECONDS + ${2:-30})) id
  while ((SECONDS < end)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Waits until no visible window is titled exactly $1.
wait_gone() {
  local end=$((SECONDS + ${2:-15}))
  while ((SECONDS < end)); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
keys() { xdotool key --delay 80 "$@"; sleep 0.3; }
# Makes a window the active one as a user would: the X focus, and a click
# into its empty top-left corner, which Wine takes as an activation.
activate() {
  xdotool windowfocus --sync "$1"
  xdotool mousemove --window "$1" 4 4 click 1
  sleep 0.3
}
# Types a text. xdotool types a character the keyboard map lacks by mapping
# it onto a spare key for the moment, which Wine notices late: such
# characters go one at a time, with pauses around them.
typed() {
  local text=$1 run= c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c =~ ^[\ -~]$ ]]; then
      run+=$c
    else
      [ -n "$run" ] && xdotool type --delay 15 "$run"
      run=
      sleep 0.4
      xdotool type --delay 300 "$c"
      sleep 0.4
    fi
  done
  [ -n "$run" ] && xdotool type --delay 15 "$run"
  sleep 0.2
}

echo "test-windows-window: starting $exe"
SOURCE_DATE_EPOCH=1700000000 wine "$exe" >"$tmp/app.log" 2>&1 &
app_pid=$!
main=$(wait_window "$caption" 60) || fail "the main window did not open"
sleep 1
activate "$main"

# Source and target through their labels' access keys, then Convert.
keys alt+s
typed "$source_win"
keys alt+g
typed "$target_win"
keys alt+c
for _ in $(seq 100); do [ -f "$work/routes.gps" ] && break; sleep 0.2; done
[ -f "$work/routes.gps" ] || fail "Convert wrote no target"
sleep 1
cmp "$work/routes.gps" "$root/tests/data/olex2rova/routes.gps" || fail "the target differs from the golden file"
echo "test-windows-window: converted byte-exact"
if [ -n "${SCREENSHOT:-}" ]; then
  import -window root "$tmp/screen.png"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  convert "$tmp/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SCREENSHOT"
  echo "test-windows-window: screenshot in $SCREENSHOT"
fi

# Again onto the same target: the question, answered No (Alt+N; Wine's
# task dialog takes no Escape where it offers no Cancel).
touch -d '2001-01-01' "$work/routes.gps"
before=$(stat -c %Y.%s "$work/routes.gps")
keys alt+c
question=$(wait_window 'ROVA Olex Help' 20) || fail "no overwrite question"
activate "$question"
keys alt+n
wait_gone 'ROVA Olex Help' || fail "the overwrite question stayed open"
[ "$(stat -c %Y.%s "$work/routes.gps")" = "$before" ] || fail "the target changed although the answer was No"
echo "test-windows-window: overwrite question answered No, target kept"
# The focus came back to the target box with the window: Enter converts
# again at once, so the question comes again (answered No once more).
# Without a window manager nobody activates the window when the question
# closes; a user's system does, as the click here does.
sleep 0.5
activate "$main"
keys Return
question=$(wait_window 'ROVA Olex Help' 20) || fail "Enter after the question did not convert again (the focus was lost)"
activate "$question"
keys alt+n
wait_gone 'ROVA Olex Help' || fail "the second overwrite question stayed open"
[ "$(stat -c %Y.%s "$work/routes.gps")" = "$before" ] || fail "the target changed although the answer was No"
echo "test-windows-window: after the question the focus is back: Enter converts again"

# The preferences: ROVA to Olex mode shows the button; OK stores, Cancel not.
activate "$main"
keys alt+r
keys alt+p
prefs=$(wait_window OlexPrefFrm 20) || fail "the preferences dialog did not open"
activate "$prefs"
typed K
keys Return
wait_gone OlexPrefFrm || fail "OK did not close the preferences dialog"
activate "$main"
keys alt+p
prefs=$(wait_window OlexPrefFrm 20) || fail "the preferences dialog did not open again"
activate "$prefs"
typed Q
keys Escape
wait_gone OlexPrefFrm || fail "Escape did not close the preferences dialog"
activate "$main"
keys alt+o
echo "test-windows-window: preferences opened and closed (OK, Cancel)"

# F1: the help window of DedeVuruHlp.chm beside the program.
if [ -f "$(dirname "$exe")/DedeVuruHlp.chm" ]; then
  keys F1
  help=$(wait_window 'ROVA Olex Help' 30) || fail "F1 opened no help window"
  eval "$(xdotool getwindowgeometry --shell "$help")"
  # A box saying that help could not be shown is small; the viewer is not.
  ((HEIGHT > 250 && WIDTH > 300)) || fail "the window titled 'ROVA Olex Help' is no help viewer (${WIDTH}x$HEIGHT)"
  echo "test-windows-window: F1 opened the help window (${WIDTH}x$HEIGHT)"
else
  echo "test-windows-window: WARNING: no DedeVuruHlp.chm beside $exe, F1 not checked" >&2
fi

# Close; the program ends and leaves its settings.
activate "$main"
keys alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after Alt+F4"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=
wait_gone 'ROVA Olex Help' 10 || fail "the help window outlived the program"

# The settings file of that session, as written by hand: the typed paths in
# code page 1252 ("?" for what it lacks) and as typed (UTF-8), "Olex to
# ROVA", the waypoint layer from OK (not the one cancelled), every other key
# at its default; CR LF.
cp1252() { sed 's/Ω/?/g' <<<"$1" | iconv -f UTF-8 -t CP1252; }
{
  printf '[GENERAL]\r\n'
  printf 'InFile=%s\r\n' "$(cp1252 "$source_win")"
  printf 'OutFile=%s\r\n' "$(cp1252 "$target_win")"
  printf 'InFileUtf8=%s\r\n' "$source_win"
  printf 'OutFileUtf8=%s\r\n' "$target_win"
  printf 'ConvMode=O\r\n'
  printf '[SETTINGS]\r\n'
  printf 'WptsOnly=0\r\nBatchMode=0\r\nUnixfile=N\r\nWptLayers=K\r\nTrkLayers=B1\r\nTrkColour=Blue\r\n'
} >"$tmp/expected.ini"
[ -f "$ini" ] || fail "no settings file at $ini"
cmp "$ini" "$tmp/expected.ini" || { diff <(cat -A "$ini") <(cat -A "$tmp/expected.ini") >&2 || true; fail "the settings file differs"; }
echo "test-windows-window: settings file byte-exact"
reg=$(wine reg query 'HKCU\Software\Marvane\ROVA' /v workfolder 2>/dev/null | tr -d '\r')
grep -qiF "REG_SZ    $workfolder" <<<"$reg" || fail "registry workfolder is not $workfolder: $reg"
echo "test-windows-window: registry workfolder $workfolder"
[ -d "$(winepath -u "$profile\\Documents\\My ROVA" 2>/dev/null)" ] || fail "no Documents\\My ROVA folder"
echo "test-windows-window: all passed"
