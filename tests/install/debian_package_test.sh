#!/usr/bin/env bash
# The Debian package: cpack builds it into a temporary folder; its file list holds the programs,
# libraries, help, icons, desktop entries and metainfo under /usr; its control data declares
# the run-time packages and carries the scripts that register the components.
# Usage: debian_package_test.sh BUILD SOURCE BINDIR LIBDIR DATADIR BIN_TO_LIB
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") bindir=$3 libdir=$4 datadir=$5 bin_to_lib=$6
here=$(dirname "$(realpath "$0")")
source "$here/install_checks.sh"

work=$(mktemp -d /tmp/qv-package-test.XXXXXX)
# Packaging writes the build's install manifest too: the uninstall target must keep seeing
# the user's own install.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest"
restore() {
  if [ -f "$work/manifest" ]; then cp -p "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/package/qvsplitter_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single qvsplitter_*.deb: ${debs[*]}"
deb=${debs[0]}

# Everything under /usr, nothing from /usr/local or the build.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
! grep -v '^\./usr/' <<<"$contents" | grep -q . || fail "files outside /usr: $contents"
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
check_installed_files "$work/root/usr"
check_menu_entries "$work/root/usr" /usr
check_run_paths "$work/root/usr" "$build"
# Stripped: no debugging sections in the packaged programs and libraries.
for f in "$work/root/usr/$bindir"/* "$work/root/usr/$libdir"/lib*.so; do
  ! readelf -S "$f" | grep -q '\.debug_info' || fail "$f is not stripped"
done

# Control data: section, dependencies and the maintainer scripts.
info=$(dpkg-deb --info "$deb")
grep -q '^ Section: video$' <<<"$info" || fail "not in section video"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for package in qt6-qpa-plugins libqt6widgets6 libqt6gui6 libqt6core6 libgstreamer1.0-0 \
               gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
               gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav \
               gstreamer1.0-x libsqlite3-0; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
for script in postinst prerm postrm; do
  grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<<"$info" ||
    fail "no executable $script in the package"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$work" ./postinst ./prerm ./postrm
for lib in libqv_media.so libTrellon.so; do
  grep -qF "/usr/$bindir/regsvr --system /usr/$libdir/$lib" "$work/postinst" ||
    fail "postinst does not register $lib"
  grep -qF "/usr/$bindir/regsvr --system -u /usr/$libdir/$lib" "$work/prerm" ||
    fail "prerm does not unregister $lib"
done
grep -qF "/usr/$libdir/qvsplitter/registry.db" "$work/postrm" || fail "postrm keeps the store"
echo "Debian package: all checks passed"
