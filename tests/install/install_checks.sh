# Shared by the install tests: the files of an installed suite under a root folder.
# Needs: bindir libdir (the libraries' private folder) datadir (relative to the prefix), src (the
# source tree).

fail() { echo "FAIL: $*" >&2; exit 1; }

# keep_install_records BUILD WORK: a test's installs and uninstalls go through the build's
# manifest and install records; the user's own are kept in WORK and put back, and WORK removed,
# when the test ends.
keep_install_records() {
  records_build=$1 records_work=$2
  mkdir "$records_work/saved"
  local f
  for f in install_manifest.txt cmake/installed_prefix.txt cmake/installed_folders.txt; do
    if [ -f "$records_build/$f" ]; then cp -p "$records_build/$f" "$records_work/saved/"; fi
  done
  trap restore_install_records EXIT
}
restore_install_records() {
  local f
  for f in install_manifest.txt cmake/installed_prefix.txt cmake/installed_folders.txt; do
    if [ -f "$records_work/saved/${f##*/}" ]; then
      cp -p "$records_work/saved/${f##*/}" "$records_build/$f"
    else
      rm -f "$records_build/$f"
    fi
  done
  rm -rf "$records_work"
}

# check_installed_files DIR: DIR is where the prefix's files are (prefix, or staging root+prefix).
check_installed_files() {
  local dir=$1 f
  for f in "$bindir"/QvSplitter "$bindir"/Hedrix "$bindir"/QvBatch "$bindir"/regsvr \
           "$libdir"/libqv_media.so "$libdir"/libTrellon.so \
           "$libdir"/libqv_media_dialogs.so "$libdir"/libqv_batch_window.so \
           "$datadir"/qvsplitter/QvSplitter.html "$datadir"/qvsplitter/QvSplitterTutor.html \
           "$datadir"/doc/qvsplitter/copyright "$datadir"/doc/qvsplitter/changelog.gz; do
    [ -f "$dir/$f" ] || fail "$f is not installed"
  done
  for f in QvSplitter Hedrix QvBatch regsvr; do
    [ -f "$dir/$datadir/man/man1/$f.1.gz" ] || fail "no manual page for $f"
  done
  # Libraries are loaded, never run; none lies where the system's linker would find it.
  for f in "$dir/$libdir"/lib*.so; do
    [ "$(stat -c %a "$f")" = 644 ] || fail "$f has mode $(stat -c %a "$f")"
  done
  local public
  public=$(find "$dir/$libdir/.." -maxdepth 1 -name '*.so*' -print)
  [ -z "$public" ] || fail "libraries outside the private folder: $public"
  ls "$dir/$datadir"/qvsplitter/images/*.png >/dev/null 2>&1 || fail "no help pictures installed"
  [ ! -e "$dir/$bindir/QvSplitter.html" ] || fail "help pages beside the installed program"
  local id
  for id in com.example.QvSplitter com.example.Hedrix; do
    [ -f "$dir/$datadir/applications/$id.desktop" ] || fail "no desktop entry $id.desktop"
    [ -f "$dir/$datadir/icons/hicolor/48x48/apps/$id.png" ] || fail "no 48x48 icon of $id"
    [ -f "$dir/$datadir/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon of $id"
  done
  [ -f "$dir/$datadir/metainfo/com.example.QvSplitter.metainfo.xml" ] || fail "no metainfo"
  # Nothing another user could change (a library the registry would then refuse to load).
  local writable
  writable=$(find "$dir/$bindir" "$dir/$libdir" "$dir/$datadir/qvsplitter" -perm /022 -print)
  [ -z "$writable" ] || fail "writable by group or others: $writable"
}

# check_menu_entries DIR PREFIX: the desktop entries under DIR start the programs installed
# for PREFIX.
check_menu_entries() {
  local dir=$1 prefix=$2 app exec
  for app in QvSplitter Hedrix; do
    exec=$(sed -n 's/^Exec=//p' "$dir/$datadir/applications/com.example.$app.desktop")
    # QvSplitter is handed the file the user opens with it.
    [ "$app" = QvSplitter ] && exec=${exec% %f}
    [ "$exec" = "$prefix/$bindir/$app" ] || fail "$app's menu entry runs '$exec'"
  done
}

# check_run_paths DIR BUILD: programs look in their library folder, libraries beside themselves,
# and nothing points into the build or source tree.
check_run_paths() {
  local dir=$1 build=$2 f runpath
  for f in QvSplitter Hedrix QvBatch regsvr; do
    runpath=$(readelf -d "$dir/$bindir/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = "\$ORIGIN/$bin_to_lib" ] || fail "$f: run path '$runpath'"
  done
  for f in libqv_media.so libTrellon.so libqv_media_dialogs.so libqv_batch_window.so; do
    runpath=$(readelf -d "$dir/$libdir/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = "\$ORIGIN" ] || fail "$f: run path '$runpath'"
  done
  for f in "$dir/$bindir"/* "$dir/$libdir"/lib*.so; do
    runpath=$(readelf -d "$f" | grep -E '\((RPATH|RUNPATH)\)' || true)
    ! grep -qF -e "$build" -e "$src" <<<"$runpath" ||
      fail "$f: run path into the build tree"
  done
}
