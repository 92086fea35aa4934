#!/usr/bin/env bash
# Installations that move or sit side by side: a prefix moved elsewhere still cuts with a named
# compressor; a user's registration of a library since deleted hides nothing, and `regsvr -u` on
# the gone file removes it; of two installations, uninstalling one leaves the other working.
# Usage: moved_prefix_test.sh BUILD SOURCE BINDIR LIBDIR DATADIR BIN_TO_LIB VERSION
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") bindir=$3 libdir=$4 datadir=$5 bin_to_lib=$6
here=$(dirname "$(realpath "$0")")
source "$here/install_checks.sh"

work=$(mktemp -d /tmp/qv-moved-test.XXXXXX)
keep_install_records "$build" "$work"

export HOME=$work/home QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME QV_REGISTRY QV_SYSTEM_REGISTRY QV_TEST_MOVIES

install_into() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install into $1 failed"; }
}
# cut PREFIX: ten frames cut by that installation's QvBatch with the JPEG encoder.
cut() {
  local out=$work/cut.avi
  rm -f "$out"
  "$1/$bindir/QvBatch" --quiet --end 10 --video "JPEG image encoder" -o "$out" \
    "$work/Sample.avi" >"$work/cut.log" 2>&1 || { cat "$work/cut.log"; fail "the cut by $1 failed"; }
  local codec frames
  codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$out")
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$out")
  [ "$codec" = mjpeg ] && [ "$frames" = 10 ] ||
    fail "the cut by $1 has $frames frames of '$codec', not 10 of mjpeg"
}

ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=25 -t 1 -threads 1 \
  -c:v mpeg4 -q:v 4 "$work/Sample.avi"

# Installed, then moved: the installation's store and its libraries move with it.
install_into "$work/first"
mv "$work/first" "$work/moved"
cut "$work/moved"

# A user's registration of a copy that is then deleted: the installation's class still serves;
# regsvr -u on the gone copy removes the user's entries.
mkdir "$work/copy"
cp "$work/moved/$libdir"/lib*.so "$work/copy/"
"$work/moved/$bindir/regsvr" "$work/copy/libTrellon.so" >/dev/null
user_store=$HOME/.local/share/QvSplitter/registry.db
# (The dump is read whole first: grep -q stops early, and under pipefail that would fail.)
dump=$(sqlite3 -readonly "$user_store" .dump)
grep -qF "$work/copy/" <<<"$dump" || fail "the copy is not registered"
rm -r "$work/copy"
cut "$work/moved"
"$work/moved/$bindir/regsvr" -u "$work/copy/libTrellon.so" >"$work/regsvr.log" ||
  { cat "$work/regsvr.log"; fail "regsvr -u on the gone copy failed"; }
dump=$(sqlite3 -readonly "$user_store" .dump)
! grep -qF "$work/copy/" <<<"$dump" || fail "regsvr -u left the gone copy's entries"

# A second installation beside it, then uninstalled: the first is untouched.
install_into "$work/second"
cut "$work/second"
cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
  { cat "$work/uninstall.log"; fail "the uninstall target failed"; }
[ ! -e "$work/second" ] || fail "the second installation is still there"
cut "$work/moved"
echo "moved and shared prefixes: all checks passed"
