#!/usr/bin/env bash
# Compiles the HTML Help project DedeVuruHlp.hhp with chmcmd (fp-utils).
# Usage: compile-help.sh CHMCMD STAGE_DIR OUTPUT_CHM FILE...
#   FILE...: the project, its contents and index, the pages; copied into
#   STAGE_DIR, where the project is compiled.
# chmcmd 3.2 stores the topics of [MAP] with the project folder's absolute
# path in front ("/home/.../main.html"), which no help viewer finds in the
# file. So it runs where the project folder is "/": chrooted into the stage
# folder, in a user and mount namespace of its own (its libraries through
# /usr, mounted there only for it). Without namespaces it runs as it is, and
# says that the numbered topics will not open.
set -euo pipefail
chmcmd=$(readlink -f "$1")
stage=$2
out=$3
shift 3

rm -rf "$stage"
mkdir -p "$stage/usr"
cp "$@" "$stage/"
ln -s usr/lib "$stage/lib"
ln -s usr/lib64 "$stage/lib64"
log=$stage.log
if ! unshare --map-root-user --mount sh -c 'mount --rbind /usr "$1/usr" && chroot "$1" "$2" /DedeVuruHlp.hhp' \
     sh "$stage" "$chmcmd" >"$log" 2>&1; then
  echo "compile-help: no namespaces here ($(tail -1 "$log")); topics 10 and 20 of the help file will not open" >&2
  (cd "$stage" && "$chmcmd" DedeVuruHlp.hhp) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
[ -s "$stage/DedeVuruHlp.chm" ] || { cat "$log" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$stage/DedeVuruHlp.chm" "$out"
