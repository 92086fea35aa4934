#!/usr/bin/env bash
# The Debian package: cpack builds it into a temporary folder; its file list holds the programs,
# the private libraries, help, manual pages, icons, desktop entries and metainfo under /usr; its
# control data declares the run-time packages and carries the scripts that register the
# components. lintian finds nothing to report and hardening-check passes every program and
# library (where they are installed). As root, with no such package installed, it is installed
# under umask 077, used by another user, then purged.
# Usage: debian_package_test.sh BUILD SOURCE BINDIR LIBDIR DATADIR BIN_TO_LIB VERSION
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

# Everything under /usr, nothing from /usr/local or the build; no registry store: that is state,
# made by postinst in /var/lib.
listing=$(dpkg-deb --contents "$deb")
contents=$(awk '{print $6}' <<<"$listing")
outside=$(grep -v '^\./usr/' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -q 'registry\.db' <<<"$contents" || fail "the package ships a registry store"
for lib in libqv_media.so libTrellon.so; do
  grep -qE "^-rw-r--r-- .* \./usr/$libdir/$lib\$" <<<"$listing" ||
    fail "$lib is not in /usr/$libdir with mode 0644: $(grep -F "$lib" <<<"$listing")"
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
check_installed_files "$work/root/usr"
check_menu_entries "$work/root/usr" /usr
check_run_paths "$work/root/usr" "$build"
# Stripped: no debugging sections in the packaged programs and libraries.
for f in "$work/root/usr/$bindir"/* "$work/root/usr/$libdir"/lib*.so; do
  sections=$(readelf -S "$f")
  ! grep -q '\.debug_info' <<<"$sections" || fail "$f is not stripped"
done

# Control data: section, dependencies and the maintainer scripts.
info=$(dpkg-deb --info "$deb")
grep -q '^ Section: video$' <<<"$info" || fail "not in section video"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
! grep -q qt6-qpa-plugins <<<"$depends" || fail "Depends names qt6-qpa-plugins: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libgstreamer1.0-0 \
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
  grep -qE "^ +regsvr --system /usr/$libdir/$lib$" "$work/postinst" ||
    fail "postinst does not register $lib"
  grep -qE "^ +regsvr --system -u /usr/$libdir/$lib " "$work/prerm" ||
    fail "prerm does not unregister $lib"
done
grep -qF "/var/lib/qvsplitter/registry.db" "$work/postrm" || fail "postrm keeps the store"

if command -v lintian >/dev/null; then
  # Findings come on the standard output; the standard error has lintian's own notes (on
  # running as root, say).
  report=$(lintian --fail-on none "$deb" 2>"$work/lintian.log") ||
    fail "lintian did not run: $(cat "$work/lintian.log")"
  [ -z "$report" ] || fail "lintian reports: $report"
else
  echo "lintian is not installed: not run"
fi
if command -v hardening-check >/dev/null; then
  for f in "$work/root/usr/$bindir"/* "$work/root/usr/$libdir"/lib*.so; do
    # Control-flow protection needs start files built with it, which Debian 12 lacks.
    hardening-check --quiet --nocfprotection "$f" ||
      fail "$f is not hardened: $(hardening-check --nocfprotection "$f")"
  done
else
  echo "hardening-check is not installed: not run"
fi

# Installed for real: only as root, and only where no such package is installed already.
if [ "$(id -u)" -ne 0 ] || dpkg-query -W qvsplitter >/dev/null 2>&1; then
  echo "Debian package: all checks passed (not installed: needs root and no installed copy)"
  exit 0
fi
purge() { dpkg --purge qvsplitter >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2; }
trap 'purge; restore' EXIT
(umask 077 && dpkg -i "$deb" >"$work/dpkg.log" 2>&1) || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
[ "$(stat -c %a /var/lib/qvsplitter/registry.db)" = 644 ] ||
  fail "the system store has mode $(stat -c %a /var/lib/qvsplitter/registry.db)"
[ "$(stat -c %a /var/lib/qvsplitter)" = 755 ] || fail "/var/lib/qvsplitter is not open to all"
cache=$(ldconfig -p)
! grep -qE 'libqv_media|libTrellon' <<<"$cache" || fail "the libraries are in the linker cache"
# Another user's home, in a folder they may pass through.
chmod 0711 "$work"
mkdir -m 0777 "$work/nobody"
codecs=$(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/nobody" \
  QT_QPA_PLATFORM=offscreen /usr/bin/QvBatch --list-codecs 2>&1) ||
  fail "another user's QvBatch --list-codecs failed: $codecs"
grep -qi 'jpeg' <<<"$codecs" || fail "another user sees no compressors: $codecs"
purge
[ ! -e /var/lib/qvsplitter ] || fail "purging left /var/lib/qvsplitter"
[ ! -e "/usr/$libdir" ] || fail "purging left /usr/$libdir"
echo "Debian package: all checks passed"
