#!/usr/bin/env bash
# Installs the Debian packages a set-up needs, if any is missing.
#   deps.sh run    to build and start the meter
#   deps.sh test   to build and run every test
#   deps.sh package   to build the .deb
#   deps.sh windows   to cross-build the Windows program and installer and
#                     run its tests under wine (no Qt needed)
#   deps.sh packages P...   just these (the benchmarks' peers and compositors)
set -euo pipefail

build=(build-essential pkg-config cmake qt6-base-dev qt6-qpa-plugins libpulse-dev
       libturbojpeg0-dev libjpeg62-turbo-dev libxcb1-dev libxcb-ewmh-dev libxcb-shape0-dev libxcb-shm0-dev fonts-liberation
       libgtest-dev libgmock-dev libbenchmark-dev)
run=(pulseaudio-utils)
# CPack's dependency scan (dpkg-shlibdeps) needs file to find the binaries.
package=(file)
# PipeWire beside PulseAudio, so that the live tests run on both; wireplumber
# needs a D-Bus session bus (dbus), pw-cli (pipewire-bin) makes the devices.
# The software-centre metadata and the desktop entry are checked with the
# validators the distributions use; dbus-daemon also gives the no-display
# test a private session bus for its notification.
test=(xvfb openbox x11-utils x11-xserver-utils xdotool imagemagick pulseaudio
      pulseaudio-utils sox xauth wmctrl pipewire pipewire-bin pipewire-pulse wireplumber dbus dbus-daemon
      "${package[@]}" lintian appstream desktop-file-utils)

# mingw-w64 with posix threads (std::thread), wine for the tests, NSIS for the
# installer, GoogleTest's sources to build for Windows, ImageMagick for the
# tests' reference pictures and screenshots and, with librsvg's converter,
# the program's icon from its SVG.
windows=(cmake make g++-mingw-w64-x86-64-posix wine64 nsis googletest imagemagick librsvg2-bin
         sox pulseaudio-utils xdotool x11-utils)

want=("${build[@]}")
[ "${1:-}" = windows ] && want=()
[ "${1:-}" = packages ] && want=("${@:2}")
case "${1:-run}" in
  run) want+=("${run[@]}") ;;
  test) want+=("${test[@]}") ;;
  package) want+=("${package[@]}") ;;
  windows) want+=("${windows[@]}") ;;
  packages) ;;
  *) echo "usage: $0 run|test|package|windows|packages P..." >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
# Wait for another apt run (an unattended upgrade, a second set-up script)
# instead of failing on its lock.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
