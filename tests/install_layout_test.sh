#!/usr/bin/env bash
# Installs the build into a scratch folder and checks the layout a desktop
# expects: the program with its pictures and help page in a folder of their
# own, a working link in bin, the desktop entry and the software centres'
# metadata under the program's id, the icon, and the MIT copyright file.
#
#   install_layout_test.sh BUILD_DIR APP_ID [--run]
#
# With --run (needs the private desktop: DISPLAY, PULSE_SERVER, xdotool) it
# then starts the installed program as a new user would, with an empty
# $XDG_CONFIG_HOME: the settings folder must appear with mode 0700 and the
# preset pictures, and OK in the setup dialog must write the settings file.
set -euo pipefail
build="$1"
id="$2"
run="${3:-}"
dest="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$dest"
}
trap cleanup EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"
lib="$(cd "$root" && ls -d lib*/voxa lib/*/voxa 2>/dev/null | head -1)"
[ -n "$lib" ] || { echo "no voxa folder under $root/lib"; exit 1; }
for f in voxa graphic.bmp Basic.bmp VOXA.bmp "VOXA RADIO.jpg" Help/index.html; do
  [ -f "$root/$lib/$f" ] || { echo "missing $lib/$f"; exit 1; }
done
[ -L "$root/bin/voxa" ] || { echo "no link bin/voxa"; exit 1; }
[ "$(readlink -f "$root/bin/voxa")" = "$(readlink -f "$root/$lib/voxa")" ] || { echo "bin/voxa points elsewhere"; exit 1; }
grep -q '^Exec=voxa' "$root/share/applications/$id.desktop" || { echo "bad desktop entry"; exit 1; }
grep -qF "<id>$id</id>" "$root/share/metainfo/$id.metainfo.xml" || { echo "no metadata for $id"; exit 1; }
[ -f "$root/share/icons/hicolor/scalable/apps/voxa.svg" ] || { echo "no icon"; exit 1; }
grep -qx 'License: MIT' "$root/share/doc/voxa/copyright" || { echo "no MIT copyright file"; exit 1; }
echo "install layout ok"
[ "$run" = --run ] || exit 0

config="$dest/config"
mkdir -p "$config"
env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$config" "$root/bin/voxa" >"$dest/voxa.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 200); do
  window="$(xdotool search --all --onlyvisible --pid "$pid" --name '^VOXA$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the installed program ended:"; cat "$dest/voxa.log"; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no meter window"; exit 1; }
settings="$config/Fernhollow/Corvane"
[ -d "$settings" ] || { echo "no settings folder $settings"; exit 1; }
[ "$(stat -c %a "$settings")" = 700 ] || { echo "settings folder mode $(stat -c %a "$settings")"; exit 1; }
for f in Basic.bmp VOXA.bmp "VOXA RADIO.jpg"; do
  cmp -s "$root/$lib/$f" "$settings/$f" || { echo "preset $f not in the settings folder"; exit 1; }
done
[ ! -e "$settings/voxa.ini" ] || { echo "settings file before any save"; exit 1; }

xdotool mousemove --window "$window" 20 20 click 3
dialog=""
for _ in $(seq 200); do
  dialog="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Corvane Meter Setup$' 2>/dev/null | head -1 || true)"
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "no setup dialog after a right click"; exit 1; }
# OK sits at 461, 335 (72 x 33) in the dialog.
xdotool mousemove --window "$dialog" 497 351 click 1
for _ in $(seq 200); do
  [ -f "$settings/voxa.ini" ] && break
  sleep 0.1
done
grep -q '^\[Form\]' "$settings/voxa.ini" 2>/dev/null || { echo "no settings file after OK"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the program ended after OK:"; cat "$dest/voxa.log"; exit 1; }
echo "installed program made its settings folder and saved"
