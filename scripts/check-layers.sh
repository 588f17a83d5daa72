#!/usr/bin/env bash
# Holds the includes to the order of the layers: each folder may include
# only its own headers and those of the layers below it, and no toolkit
# reaches below the shells. A folder with sources but no rule fails too, so a
# new folder cannot slip past. Run by every build (target check_layers).
# Usage: scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}"

# folder (files directly in it, not below) | the include folders it may use
rules=(
  "core/text|core/text"
  "core|core core/text"
  "core/io|core core/text core/io"
  "formats/olex|core core/text core/io formats/olex"
  "formats/rova|core core/text core/io formats/rova"
  "formats/gpx|core core/text core/io formats/rova formats/gpx"
  "convert|core core/text core/io formats/olex formats/rova formats/gpx convert"
  "settings|core core/text core/io settings"
  "window|core core/text core/io convert settings window"
  "cli|core core/text core/io convert settings cli"
  "app|core core/text core/io convert settings window app"
  "winapp|core core/text core/io convert settings window winapp"
  "winapp/tests|core core/text core/io convert settings window winapp"
  "bench|core core/text core/io formats/olex formats/rova formats/gpx convert"
  "tests/support|core core/text core/io"
  "tests/unit|core core/text core/io formats/olex formats/rova formats/gpx convert settings"
  "tests/cli|core core/text core/io formats/olex formats/rova formats/gpx convert settings cli ../unit"
  "tests/window|core core/text core/io convert settings window"
  "tests/gui|core core/text core/io convert settings window app"
  "tests/fuzz|core core/text core/io formats/olex formats/rova formats/gpx convert"
)
status=0
# Every folder that holds sources has a rule (build folders aside).
while IFS= read -r folder; do
  known=0
  for rule in "${rules[@]}"; do [ "${rule%%|*}" = "$folder" ] && known=1; done
  if ((!known)); then
    echo "$folder: holds sources but has no layer rule in $0" >&2
    status=1
  fi
done < <(find . \( -path './build*' -o -path './.git' -o -path './out' -o -path './dist' \) -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' | sed 's|^\./||' | sort -u)
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  allowed=" ${rule#*|} "
  [ -d "$folder" ] || continue
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$file" ] || continue
    while IFS= read -r inc; do
      dir=$(dirname "$inc")
      if [[ "$allowed" != *" $dir "* ]]; then
        echo "$file: includes \"$inc\", which is above its layer" >&2
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
    # A format takes options of its own, never the whole run's context.
    if [[ $folder == formats/* ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/context\.h"' "$file"; then
      echo "$file: includes core/context.h; a format gets options of its own" >&2
      status=1
    fi
    case "$folder" in
      app|winapp|winapp/tests|tests/gui) ;;
      *) if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
           echo "$file: includes Qt, which only the Qt window may" >&2
           status=1
         fi ;;
    esac
  done
done
exit $status
