#!/usr/bin/env bash
# Installs the build into a scratch folder and checks the layout a desktop
# expects: the program with its pictures and help page in a folder of their
# own, a working link in bin, the desktop entry and the icon.
set -euo pipefail
build="$1"
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"
lib="$(cd "$root" && ls -d lib*/voxa lib/*/voxa 2>/dev/null | head -1)"
[ -n "$lib" ] || { echo "no voxa folder under $root/lib"; exit 1; }
for f in voxa graphic.bmp Basic.bmp VOXA.bmp "VOXA RADIO.jpg" Help/index.html; do
  [ -f "$root/$lib/$f" ] || { echo "missing $lib/$f"; exit 1; }
done
[ -L "$root/bin/voxa" ] || { echo "no link bin/voxa"; exit 1; }
[ "$(readlink -f "$root/bin/voxa")" = "$(readlink -f "$root/$lib/voxa")" ] || { echo "bin/voxa points elsewhere"; exit 1; }
grep -q '^Exec=voxa' "$root/share/applications/voxa.desktop" || { echo "bad desktop entry"; exit 1; }
[ -f "$root/share/icons/hicolor/scalable/apps/voxa.svg" ] || { echo "no icon"; exit 1; }
echo "install layout ok"
