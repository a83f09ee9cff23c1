#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package, checked by
# lintian, installed into this machine with apt-get (with its desktop entry,
# its software-centre metadata and its MIT copyright file), started from
# /usr/bin/voxa as a new user on the private desktop that scripts/test runs
# (the window shows, the settings folder is made, a tone lights the meter),
# then purged, leaving nothing of it behind.
#
#   package_live_test.sh SOURCE_DIR PACKAGE_FILE_NAME APP_ID
#
# It changes the real system, so whatever happens it purges the package and
# the packages apt pulled in with it, and refuses to start when apt would
# upgrade or remove anything (which a purge could not undo).
set -euo pipefail
src="$1"; name="$2"; id="$3"
cd "$src"

if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
  echo "needs the desktop and sound server that scripts/test starts"
  exit 77
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

failed=0
fail() { echo "FAIL: $*"; failed=1; }
die() { echo "FAIL: $*"; exit 1; }
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }
known() { dpkg-query -W "$1" >/dev/null 2>&1; }

installed voxa && die "voxa is installed already; remove it first (this test installs and purges it)"

tmp="$(mktemp -d)"
ours=()      # packages this test installed: voxa and what apt pulled in
pids=()      # processes this test started
purge_ours() {
  [ ${#ours[@]} -gt 0 ] || return 0
  # Purge exactly these; should apt want to take anything else with them,
  # leave it all and say so rather than remove what was here before.
  local other
  other=$("${apt[@]}" -s purge "${ours[@]}" 2>/dev/null | awk '/^Purg /{print $2}' |
          grep -vxF -f <(printf '%s\n' "${ours[@]}") || true)
  if [ -n "$other" ]; then
    echo "FAIL: purging ${ours[*]} would also remove: $other; left installed"
    return 1
  fi
  "${apt[@]}" purge -y -qq "${ours[@]}" >"$tmp/purge.log" 2>&1 || { cat "$tmp/purge.log"; return 1; }
  ours=()
}
cleanup() {
  local rc=$?
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  purge_ours || rc=1
  rm -rf "$tmp"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---------------------------------------------------------------- build ----
deb="build/$name"
rm -f "$deb"
scripts/package >"$tmp/package.log" 2>&1 || { tail -40 "$tmp/package.log"; die "scripts/package failed"; }
[ -f "$deb" ] || die "scripts/package made no $deb"

echo "--- lintian"
lint=0
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$tmp/lintian.log" || true
[ "$lint" -eq 0 ] || fail "lintian reports errors"
# Depends worked out from the linked libraries, plus the platform plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libpulse0 libxcb1 qt6-qpa-plugins; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

# -------------------------------------------------------------- install ----
plan=$("${apt[@]}" -s install "./$deb" 2>&1) || { echo "$plan"; die "apt-get cannot install $deb"; }
grep -qE '^(Remv|Inst [^ ]+ \[)' <<<"$plan" &&
  die "installing would upgrade or remove packages, which a purge cannot undo:
$(grep -E '^(Remv|Inst [^ ]+ \[)' <<<"$plan")"
mapfile -t ours < <(awk '/^Inst /{print $2}' <<<"$plan")
echo "--- installing ${ours[*]}"
"${apt[@]}" install -y -qq "./$deb" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; die "apt-get install failed"; }
installed voxa || die "voxa not installed after apt-get install"

[ "$(readlink -f /usr/bin/voxa)" = /usr/lib/voxa/voxa ] || fail "/usr/bin/voxa does not lead to /usr/lib/voxa/voxa"
presets=(Basic.bmp VOXA.bmp "VOXA RADIO.jpg")
for f in graphic.bmp "${presets[@]}" Help/index.html; do
  [ -f "/usr/lib/voxa/$f" ] || fail "no /usr/lib/voxa/$f"
done
for f in "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
         /usr/share/icons/hicolor/scalable/apps/voxa.svg \
         /usr/share/doc/voxa/copyright /usr/share/doc/voxa/changelog.gz /usr/share/man/man1/voxa.1.gz; do
  [ -f "$f" ] || fail "no $f"
done
echo "--- installed: $(dpkg-query -L voxa | grep -E '/(metainfo|applications)/|/copyright$' | tr '\n' ' ')"
grep -qF "<id>$id</id>" "/usr/share/metainfo/$id.metainfo.xml" 2>/dev/null || fail "the installed metadata is not $id's"
# A machine-readable copyright file that gives every file the MIT licence,
# with its text.
copyright=/usr/share/doc/voxa/copyright
grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" &&
  grep -qxF 'Files: *' "$copyright" &&
  [ "$(grep '^License:' "$copyright" | sort -u)" = 'License: MIT' ] &&
  grep -qF 'Permission is hereby granted, free of charge' "$copyright" ||
  fail "$copyright does not give the MIT licence"

# ------------------------------------------------------------------ run ----
config="$tmp/config"; mkdir -p "$config" "$tmp/home"
env XDG_CONFIG_HOME="$config" HOME="$tmp/home" /usr/bin/voxa >"$tmp/voxa.log" 2>&1 &
voxa=$!; pids+=("$voxa")

win=""
for _ in $(seq 100); do
  win=$(xdotool search --all --onlyvisible --pid "$voxa" --name '^VOXA$' 2>/dev/null | head -1) || true
  [ -n "$win" ] && break
  kill -0 "$voxa" 2>/dev/null || break
  sleep 0.2
done
[ -n "$win" ] || { cat "$tmp/voxa.log"; die "no window titled \"VOXA\" from /usr/bin/voxa"; }
[ "$(readlink "/proc/$voxa/exe")" = /usr/lib/voxa/voxa ] || fail "the window is not the installed program's"

# A first start makes the settings folder, private to the user, with the
# preset pictures in it for the picture chooser.
settings="$config/Fernhollow/Corvane"
if [ -d "$settings" ]; then
  [ "$(stat -c %a "$settings")" = 700 ] || fail "settings folder has mode $(stat -c %a "$settings"), not 700"
  for f in "${presets[@]}"; do
    cmp -s "/usr/lib/voxa/$f" "$settings/$f" || fail "no copy of $f in the settings folder"
  done
else
  fail "the program made no settings folder $settings"
fi

# The meter's columns, read off the screen as lit pairs: centre, left,
# right. The default 512 x 512 picture at size 100 shows the 200 x 290 meter
# frame centred; a column's pair i is lit red (at least 145) at 12 pixels per
# pair above the middle, and unlit pairs are 0x111111.
columns() {
  local geo ox oy fmt="" c i
  geo=$(xwininfo -id "$win") || return 1
  ox=$(awk -F: '/Absolute upper-left X/{print $2+0}' <<<"$geo")
  oy=$(awk -F: '/Absolute upper-left Y/{print $2+0}' <<<"$geo")
  import -window root "$tmp/shot.png" 2>/dev/null || return 1
  for c in 80 16 144; do
    for i in $(seq 0 10); do fmt+="%[hex:p{$((ox + 156 + c + 18)),$((oy + 111 + 145 - 12 * i))}] "; done
  done
  local px; read -r -a px < <(convert "$tmp/shot.png" -format "$fmt" info:) || true
  [ ${#px[@]} -eq 33 ] || return 1
  local lit=()
  for c in 0 1 2; do
    i=0
    while [ $i -le 10 ] && [ $((16#${px[c * 11 + i]:0:2})) -ge 145 ]; do i=$((i + 1)); done
    # The pair above the lit ones must be the unlit segment colour, or what
    # was read is not the meter.
    if [ $i -le 10 ] && [ "${px[c * 11 + i]:0:6}" != 111111 ]; then echo unreadable; return 0; fi
    lit+=("$i")
  done
  echo "${lit[*]}"
}
wait_columns() {  # wait_columns "C L R": true once the screen shows them
  local end=$(( $(date +%s) + 20 ))
  seen=""
  while [ "$(date +%s)" -lt "$end" ]; do
    seen=$(columns) || seen="no screenshot"
    [ "$seen" = "$1" ] && return 0
    sleep 0.3
  done
  return 1
}
wait_columns "0 0 0" || fail "in silence the meter shows \"$seen\", not all dark"
# A 440 Hz tone at a fifth of full scale: level 332 under the default
# calibration, so the centre lights 10 pairs and the outer columns 8.
sox -D -n -r 44100 -c 2 -b 16 -e signed -t raw "$tmp/tone.raw" synth 30 sine 440 vol 0.2
pacat --latency=5808 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 "$tmp/tone.raw" &
pids+=($!)
wait_columns "10 8 8" || fail "with the tone the meter shows \"$seen\", not 10 8 8"
kill "${pids[-1]}" 2>/dev/null || true

wmctrl -i -c "$win"
for _ in $(seq 100); do kill -0 "$voxa" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$voxa" 2>/dev/null; then
  fail "the program did not end when its window was closed"
else
  wait "$voxa" && [ -f "$settings/voxa.ini" ] || fail "the program did not end cleanly with its settings saved"
fi

# --------------------------------------------------------------- remove ----
dpkg-query -L voxa >"$tmp/files"
purge_ours || die "purge failed"
known voxa && fail "dpkg still knows voxa after the purge"
while IFS= read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    dpkg-query -S "$f" >/dev/null 2>&1 || fail "left behind: $f/"
  else
    fail "left behind: $f"
  fi
done <"$tmp/files"
left=$(find /usr /etc /opt /var/lib/dpkg/info -path /usr/local -prune -o -iname '*voxa*' -print 2>/dev/null)
[ -z "$left" ] || fail "left behind: $left"

[ "$failed" -eq 0 ] || exit 1
echo "package built, lint-free of errors, installed, run and purged"
