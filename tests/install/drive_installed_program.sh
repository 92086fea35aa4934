#!/usr/bin/env bash
# Runs on the virtual display: starts the installed QvSplitter and drives it with xdotool. Every
# wait is bounded, so a window that never comes fails the test instead of hanging it.
# Usage: drive_installed_program.sh PREFIX WORK BUILD SOURCE BINDIR LIBDIR
set -euo pipefail
prefix=$1 work=$2 build=$3 src=$4 bindir=$5 libdir=$6
fail() { echo "FAIL: $*" >&2; exit 1; }

"$prefix/$bindir/QvSplitter" </dev/null >"$work/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# window NAME [SECONDS]: the id of the visible window whose name matches, waiting for it. A
# search ends early with an X error when a window goes away under it (the splash does), so it
# is asked again until the time is up.
window() {
  local id="" end=$((SECONDS + ${2:-30}))
  while [ -z "$id" ] && [ $SECONDS -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] || sleep 0.2
  done
  [ -n "$id" ] || { cat "$work/program.log" >&2; fail "no window '$1'"; }
  echo "$id"
}
# There is no window manager: the keyboard goes where it is given.
focus() { xdotool windowfocus --sync "$(window "$1" "${2:-30}")"; }

main=$(window 'Full Version' 60)
focus 'Full Version'
xdotool key ctrl+o
focus '^Open$'
xdotool type --delay 10 "$work/Sample.avi"
xdotool key Return

# Save becomes possible once the movie is open: ask until the save dialog comes.
saved=""
for _ in $(seq 30); do
  xdotool windowfocus --sync "$main"
  xdotool key ctrl+s
  if (window '^Save As$' 2 >/dev/null 2>&1); then
    saved=yes
    break
  fi
done
[ -n "$saved" ] || fail "the save dialog never came"
focus '^Save As$'
xdotool key ctrl+a
xdotool type --delay 10 "$work/out/Clip.avi"
xdotool key Return

# The codec dialog lists the installed component's compressors: pick the JPEG encoder.
dialog=$(window '^Select a Compression Codec$' 60)
xdotool windowfocus --sync "$dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The video list's first row, below the information text and the tabs.
xdotool mousemove --sync $((X + 60)) $((Y + 208)) click 1
sleep 0.5
xdotool type --delay 30 "JPEG image"
sleep 0.5

# The libraries in use are the installed ones, nothing of the build or source tree.
maps=$(awk '$6 ~ /\// {print $6}' "/proc/$pid/maps" | sort -u)
for lib in libTrellon.so libqv_media.so; do
  grep -qx "$(realpath "$prefix/$libdir/$lib")" <<<"$maps" || fail "$lib not loaded from the prefix"
done
stray=$(grep -F -e "$build/" -e "$src/" <<<"$maps" || true)
[ -z "$stray" ] || fail "files of the build or source tree in use: $stray"

xdotool key Return

# Rendering ends when the clip holds every frame of the movie (the selection is all of it).
frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$1" 2>/dev/null || true
}
wanted=$(frames "$work/Sample.avi") got=""
for _ in $(seq 120); do
  sleep 1
  got=$(frames "$work/out/Clip.avi")
  [ -n "$got" ] && [ "$got" -ge "$wanted" ] && break
done
[ -n "$got" ] && [ "$got" -ge "$wanted" ] || fail "the clip has '$got' of $wanted frames"

# Help: the installed pages (the window's title says when the page is missing).
focus 'Full Version'
xdotool key F1
window '^QvSplitter Help$' 30 >/dev/null
! xdotool search --onlyvisible --name 'page not found' >/dev/null 2>&1 ||
  fail "the help page was not found"

# The program ends only once the clip is complete: its size holds still.
size=-1
for _ in $(seq 30); do
  now=$(stat -c %s "$work/out/Clip.avi")
  [ "$now" = "$size" ] && break
  size=$now
  sleep 1
done
