#!/usr/bin/env bash
# `make run`: the window when there is a display, otherwise the bundled
# examples converted by the command.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/app/dedevuru-gui" ]; then
  echo "Starting the window ($build/app/dedevuru-gui)."
  echo "Quit by closing the window (its close box, or Alt+F4); the settings are saved then."
  exec "$build/app/dedevuru-gui"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the window dedevuru-gui needs one."
else
  echo "The window was not built ($build/app/dedevuru-gui missing; configure with -DDEDEVURU_GUI=ON)."
fi
echo "Converting the bundled examples with the command instead."
echo
exec scripts/run-examples.sh "$build/cli/dedevuru"
