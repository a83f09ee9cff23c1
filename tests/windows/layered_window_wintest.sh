#!/usr/bin/env bash
# The borderless window under wine on the real X server: its key colour is
# see-through on a screenshot, its drawn pixels and a changed area put on the
# screen with BitBlt are there exactly, and a drag by the mouse moves it.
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

await() {  # await WORD: the probe's line starting with WORD
  for _ in $(seq 300); do
    line=$(grep "^$1" "$status" 2>/dev/null) && { echo "$line"; return 0; }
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

# The drag: press on the drawn half, move, release.
xdotool mousemove $((cx + 150)) $((cy + 80)) mousedown 1
sleep 0.3
for step in 10 20 30 40 50 60; do
  xdotool mousemove $((cx + 150 + step)) $((cy + 80 + step / 2)); sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
echo 2 > "$go"
rect=$(await rect) || exit 1
read -r _ left top <<<"$rect"
[ "$left" = $((cx + 60)) ] && [ "$top" = $((cy + 30)) ] ||
  fail "drag: window at $left,$top, expected $((cx + 60)),$((cy + 30))"

wait $pid; code=$?
[ $code -eq 0 ] || fail "probe exit code $code"
[ $failures -eq 0 ] && echo "layered window: all checks passed"
exit $((failures > 0))
