#!/usr/bin/env bash
# The installed suite: installs the build into a temporary prefix, runs the installed QvSplitter
# from another folder with an empty home on a virtual X display and drives it with xdotool (open
# a movie, save it recompressed with a codec the installed component lists, open the help), then
# uninstalls and checks that nothing is left.
# Usage: installed_program_test.sh BUILD SOURCE BINDIR LIBDIR DATADIR BIN_TO_LIB VERSION
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") bindir=$3 libdir=$4 datadir=$5 bin_to_lib=$6
version=$7
here=$(dirname "$(realpath "$0")")
source "$here/install_checks.sh"

work=$(mktemp -d /tmp/qv-install-test.XXXXXX)
prefix=$work/prefix
keep_install_records "$build" "$work"

# An empty home, no store or settings named from outside.
export HOME=$work/home
mkdir -p "$HOME" "$work/cwd" "$work/out"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME QV_REGISTRY QV_SYSTEM_REGISTRY
unset QV_TEST_MOVIES
export QT_QPA_PLATFORM=xcb

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
check_installed_files "$prefix"
check_menu_entries "$prefix" "$prefix"
check_run_paths "$prefix" "$build"

# Whoever installs, the components go into the installation's own store, named relative to it.
store=$prefix/var/lib/qvsplitter/registry.db
dump=$(sqlite3 -readonly "$store" .dump)
grep -qF "$libdir/libTrellon.so" <<<"$dump" || fail "libTrellon.so is not registered in $store"
! grep -qF "$prefix/" <<<"$dump" || fail "$store names the prefix by its full path"
[ ! -e "$HOME/.local/share/QvSplitter/registry.db" ] || fail "the install wrote the user's store"
[ "$(stat -c %a "$store")" = 644 ] || fail "$store has mode $(stat -c %a "$store")"

for program in QvBatch regsvr; do
  [ "$("$prefix/$bindir/$program" --version)" = "$program $version" ] ||
    fail "$program --version says '$("$prefix/$bindir/$program" --version)'"
done

ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 \
  -threads 1 -c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 96k "$work/Sample.avi"

cd "$work/cwd"
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$here/drive_installed_program.sh" "$prefix" "$work" "$build" "$src" \
  "$bindir" "$libdir"

# The clip: recompressed with the codec picked from the installed component's list.
codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 \
  "$work/out/Clip.avi")
[ "$codec" = mjpeg ] || fail "the saved clip's video codec is '$codec', not mjpeg"
frame_count() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$1"
}
frames=$(frame_count "$work/out/Clip.avi") source_frames=$(frame_count "$work/Sample.avi")
# The selection is the whole movie, whose AVI header says 2.04 s: one frame more may come.
[ "$frames" -ge "$source_frames" ] && [ "$frames" -le $((source_frames + 1)) ] ||
  fail "the saved clip has '$frames' frames, the movie $source_frames"

# The output folder is in the user's data folder, never beside the installed program.
[ -d "$HOME/.local/share/QvSplitter/Output" ] || fail "no output folder in the user's data folder"
[ ! -e "$prefix/$bindir/Output" ] || fail "the installed program made Output beside itself"
# Lookups and compressors with no settings of the user's write no store of their own.
[ ! -e "$HOME/.local/share/QvSplitter/registry.db" ] ||
  fail "running the program made a registry store in the empty home"

# Uninstall: unregistered, every file and folder the install made gone (the prefix too), the
# folders that were there before kept.
cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
  { cat "$work/uninstall.log"; fail "the uninstall target failed"; }
[ ! -e "$prefix" ] || fail "left after uninstall: $(find "$prefix")"

mkdir -p "$prefix/$bindir" "$prefix/share/other"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
  { cat "$work/uninstall.log"; fail "the uninstall target failed"; }
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./$bindir ./share ./share/other " ] || fail "left after uninstall: $left"
echo "installed program: all checks passed"
