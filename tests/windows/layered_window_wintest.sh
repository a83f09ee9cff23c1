#!/usr/bin/env bash
# The borderless window under wine on the real X server: its key colour is
# see-through on a screenshot, its drawn pixels and a changed area put on the
# screen with BitBlt are there exactly, a drag by the mouse moves it, the
# window manager sees it topmost and back, and with the frame it gets a
# caption bar and still moves when dragged by its picture.
#   layered_window_wintest.sh PREFIX PROBE.exe     (WINE_RUN: wine-run.sh)
set -uo pipefail
prefix="$1"; probe="$2"
work="$(mktemp -d)"; trap 'kill $pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
status="$work/status"; go="$work/go"
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

"$WINE_RUN" "$prefix" "$probe" "$(winpath "$status")" "$(winpath "$go")" &
pid=$!
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

await() {  # await WORD [N]: the probe's Nth line (1st by default) starting with WORD
  local line
  for _ in $(seq 300); do
    line=$(grep "^$1" "$status" 2>/dev/null | sed -n "${2:-1}p")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  echo "the probe never said '$1'" >&2
  return 1
}

pixel() {  # pixel SHOT X Y → r,g,b
  convert "$1" -format "%[pixel:p{$2,$3}]" info: | sed -e 's/^srgba\?(//' -e 's/)$//' -e 's/,1$//'
}

expect_pixel() {  # expect_pixel SHOT X Y R,G,B WHAT
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel $2,$3 is $got, expected $4"
}

shown=$(await shown) || exit 1
read -r _ cx cy <<<"$shown"
root="46,139,87"  # the test desktop's background (#2e8b57)
import -window root "$work/shot1.png"
expect_pixel "$work/shot1.png" $((cx + 10)) $((cy + 10)) "$root" "key colour see-through"
expect_pixel "$work/shot1.png" $((cx + 90)) $((cy + 90)) "$root" "key colour see-through"
expect_pixel "$work/shot1.png" $((cx + 110)) $((cy + 10)) "51,102,204" "drawn half"
expect_pixel "$work/shot1.png" $((cx + 190)) $((cy + 90)) "51,102,204" "drawn half"
echo 1 > "$go"

await area >/dev/null || exit 1
import -window root "$work/shot2.png"
expect_pixel "$work/shot2.png" $((cx + 120)) $((cy + 20)) "204,51,0" "changed area"
expect_pixel "$work/shot2.png" $((cx + 159)) $((cy + 59)) "204,51,0" "changed area"
expect_pixel "$work/shot2.png" $((cx + 160)) $((cy + 60)) "51,102,204" "outside the changed area"
expect_pixel "$work/shot2.png" $((cx + 10)) $((cy + 10)) "$root" "key colour still see-through"

drag() {  # drag X Y: press there, move by 60, 30 in steps, release
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  for step in 10 20 30 40 50 60; do
    xdotool mousemove $(($1 + step)) $(($2 + step / 2)); sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

# The drag by the picture: press on the drawn half, move, release.
drag $((cx + 150)) $((cy + 80))
echo 2 > "$go"
rect=$(await rect) || exit 1
read -r _ left top <<<"$rect"
[ "$left" = $((cx + 60)) ] && [ "$top" = $((cy + 30)) ] ||
  fail "drag: window at $left,$top, expected $((cx + 60)),$((cy + 30))"

# Topmost and back, as the window manager sees it.
xwindow=$(xdotool search --name '^Voxa layered probe$' | head -1)
state() { xprop -id "$xwindow" _NET_WM_STATE; }
for _ in $(seq 50); do state | grep -q _NET_WM_STATE_ABOVE && break; sleep 0.1; done
state | grep -q _NET_WM_STATE_ABOVE || fail "topmost: $(state)"
echo 3 > "$go"
await ordinary >/dev/null || exit 1
for _ in $(seq 50); do state | grep -q _NET_WM_STATE_ABOVE || break; sleep 0.1; done
state | grep -q _NET_WM_STATE_ABOVE && fail "still topmost: $(state)"
echo 4 > "$go"

# The framed window: a caption bar the window manager draws, and the same
# drag by the picture.
framed=$(await framed) || exit 1
read -r _ fx fy fleft ftop <<<"$framed"
xdotool search --name '^Voxa framed probe$' >/dev/null || fail "no window with the framed caption"
[ $((fy - ftop)) -gt 5 ] || fail "no caption bar above the client area: client at $fy, window at $ftop"
drag $((fx + 150)) $((fy + 80))
echo 5 > "$go"
rect=$(await rect 2) || exit 1
read -r _ left top <<<"$rect"
[ "$left" = $((fleft + 60)) ] && [ "$top" = $((ftop + 30)) ] ||
  fail "framed drag: window at $left,$top, expected $((fleft + 60)),$((ftop + 30))"

wait $pid; code=$?
[ $code -eq 0 ] || fail "probe exit code $code"
[ $failures -eq 0 ] && echo "layered window: all checks passed"
exit $((failures > 0))
