#!/usr/bin/env bash
# Takes the help pages' screenshots: runs the built QvSplitter on a virtual X display, drives it
# with xdotool and grabs the screen with ffmpeg.
# Usage: scripts/screenshots.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t 12 \
  -c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 96k "$work/Sample.avi"

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$build" "$out" "$work" <<'INNER'
set -euo pipefail
build=$1 out=$2 work=$3
shot() {  # shot NAME [X Y W H]
  local geometry=()
  if [ $# -eq 5 ]; then geometry=(-video_size "$4x$5" -i "$DISPLAY+$2,$3"); else geometry=(-i "$DISPLAY"); fi
  ffmpeg -nostdin -loglevel error -y -f x11grab "${geometry[@]}" -frames:v 1 "$out/$1.png"
}
window_box() {  # prints X Y W H of the window with this name
  local id; id=$(xdotool search --sync --onlyvisible --name "$1" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}
"$build/bin/QvSplitter" </dev/null & pid=$!
sleep 1.2
shot splash $(window_box '^Qv, Rerevero$')
sleep 3
main=$(xdotool search --sync --onlyvisible --name 'Full Version' | head -1)
focus() {  # gives the keyboard to the visible window with this name (there is no window manager)
  xdotool windowfocus --sync "$(xdotool search --sync --onlyvisible --name "$1" | head -1)"
}
focus 'Full Version'
xdotool key ctrl+o
sleep 1.5
focus '^Open$'
xdotool type --delay 20 "$work/Sample.avi"
xdotool key Return
sleep 3
focus 'Full Version'
xdotool key Right Right Right Right Right
sleep 2
shot main-9600x7200 $(window_box 'Full Version')
xdotool windowmove --sync "$main" 0 0
xdotool windowsize --sync "$main" 900 620
sleep 2
shot main-wide $(window_box 'Full Version')
xdotool key alt+t Return
sleep 2
shot main-panel-hidden $(window_box 'Full Version')
xdotool key alt+t Return
sleep 1
xdotool key alt+h a
sleep 1.5
shot about $(window_box '^About Qv')
focus '^About Qv'
xdotool key Return
sleep 1
focus 'Full Version'
xdotool key alt+h s
sleep 1.5
shot support $(window_box '^Customer Support$')
focus '^Customer Support$'
xdotool key Escape
sleep 1
focus 'Full Version'
xdotool key F1
sleep 1.5
xdotool windowmove --sync "$(xdotool search --onlyvisible --name 'QvSplitter Help' | head -1)" 0 0
sleep 0.5
shot help $(window_box 'QvSplitter Help')
kill "$pid" 2>/dev/null || true
INNER
ls "$out"
