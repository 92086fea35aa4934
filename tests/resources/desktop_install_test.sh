#!/usr/bin/env bash
# Installs the desktop files (component "desktop") into temporary prefixes and checks them: the
# entries validate without a remark and the metainfo without an error, warning or info, Exec
# names the installed program, and the icons are there at every size. A staged (DESTDIR)
# install keeps the real prefix in what the files say.
# Usage: desktop_install_test.sh CMAKE BUILD_DIR APP_ID_DOMAIN BINDIR DATADIR
#   (BINDIR and DATADIR as configured: relative to the prefix, or absolute)
set -uo pipefail
cmake=$1 build=$2 domain=$3 bindir=$4 datadir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The Exec value for a program path: quoted, with backslash escapes, when it holds a reserved character.
exec_value() {
  local p=$1
  case $p in
    *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*)
      p=${p//\\/\\\\} p=${p//\"/\\\"} p=${p//\`/\\\`} p=${p//\$/\\\$}
      p="\"$p\"" p=${p//\\/\\\\} ;;
  esac
  echo "${p//%/%%}"
}

# check ROOT PREFIX: the files installed under ROOT for the install prefix PREFIX.
check() {
  local root=$1 prefix=$2
  local bin=$bindir share=$datadir
  [[ $bin == /* ]] || bin=$prefix/$bindir
  [[ $share == /* ]] || share=$prefix/$datadir
  local data=$root$share
  for app in QvSplitter Hedrix; do
    local id=$domain.$app entry=$data/applications/$domain.$app.desktop
    for size in 16 22 24 32 48 64 128 256; do
      local png=$data/icons/hicolor/${size}x${size}/apps/$id.png
      local got
      got=$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$png" 2>&1)
      [ "$got" = "$size,$size" ] || fail "$png: expected a ${size}x$size picture, got '$got'"
    done
    grep -q '<svg' "$data/icons/hicolor/scalable/apps/$id.svg" 2>/dev/null ||
      fail "no scalable icon $id.svg"
    if [ ! -f "$entry" ]; then
      fail "no desktop entry $entry"
      continue
    fi
    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
    [ -z "$report" ] || fail "desktop-file-validate $entry:"$'\n'"$report"
    local exec_line
    exec_line=$(grep '^Exec=' "$entry")
    # QvSplitter takes the movie the desktop hands it; Hedrix takes none.
    local file_code=
    [ "$app" = QvSplitter ] && file_code=" %f"
    [ "$exec_line" = "Exec=$(exec_value "$bin/$app")$file_code" ] ||
      fail "$entry: $exec_line does not start $bin/$app$file_code"
    if [ "$app" = QvSplitter ]; then
      for type in video/x-msvideo video/mp4 video/x-matroska video/quicktime video/mpeg; do
        grep -q "^MimeType=.*$type;" "$entry" || fail "$entry: MimeType lacks $type"
      done
    fi
    grep -qx "Icon=$id" "$entry" || fail "$entry: Icon is not $id"
    grep -qx "StartupWMClass=$app" "$entry" || fail "$entry: StartupWMClass is not $app"
  done
  local metainfo=$data/metainfo/$domain.QvSplitter.metainfo.xml
  local report
  report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli validate failed"
  # Pedantic remarks pass: the application ids hold capitals by design.
  grep -Eq '^[EWI]: ' <<<"$report" && fail "appstreamcli validate $metainfo:"$'\n'"$report"
  grep -q "<launchable type=\"desktop-id\">$domain.QvSplitter.desktop</launchable>" "$metainfo" ||
    fail "$metainfo: does not launch $domain.QvSplitter.desktop"
}

# A prefix with a space: the entry must quote the program's path.
for prefix in "$work/plain" "$work/with space"; do
  "$cmake" --install "$build" --component desktop --prefix "$prefix" >"$work/log" 2>&1 ||
    { fail "install to $prefix:"; cat "$work/log"; continue; }
  check "" "$prefix"
done

# Staged as a package builds it: the files under DESTDIR, the real prefix in what they say.
DESTDIR="$work/stage" "$cmake" --install "$build" --component desktop --prefix /usr \
  >"$work/log" 2>&1 || { fail "staged install:"; cat "$work/log"; }
check "$work/stage" /usr
for app in QvSplitter Hedrix; do
  grep -qx "$work/stage/usr/.*/$domain.$app.desktop" "$build/install_manifest_desktop.txt" ||
    fail "the install manifest does not list $domain.$app.desktop"
done

[ "$failures" -eq 0 ] && echo "desktop files: all checks passed"
exit $((failures > 0))
