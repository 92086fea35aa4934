#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the suite need.
# Idempotent: packages already present are not fetched again. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential dpkg-dev cmake pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg xvfb xauth fonts-dejavu-core xdotool
  desktop-file-utils appstream
  lintian devscripts
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
