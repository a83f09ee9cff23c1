#!/usr/bin/env bash
# The main window, borderless, on the real X server under wine: its key
# colour is see-through on a screenshot, its drawn pixels are there, and a
# changed area reaches the screen alone.
#   main_window_wintest.sh PREFIX PROBE.exe     (WINE_RUN: wine-run.sh)
set -uo pipefail
prefix="$1"; probe="$2"
work="$(mktemp -d)"; trap 'kill $pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
status="$work/status"; go="$work/go"
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

"$WINE_RUN" "$prefix" "$probe" "$(winpath "$status")" "$(winpath "$go")" &
pid=$!
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

await() {
  local line
  for _ in $(seq 300); do
    line=$(grep "^$1" "$status" 2>/dev/null | head -1 | tr -d "\r")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  echo "the probe never said '$1'" >&2
  return 1
}

expect_pixel() {  # expect_pixel SHOT X Y R,G,B WHAT
  local got
  got=$(convert "$1" -format "%[pixel:p{$2,$3}]" info: | sed -e 's/^srgba\?(//' -e 's/)$//' -e 's/,1$//')
  [ "$got" = "$4" ] || fail "$5: pixel $2,$3 is $got, expected $4"
}

shown=$(await shown) || exit 1
read -r _ cx cy <<<"$shown"
[ "$cx,$cy" = "100,120" ] || fail "borderless window's picture at $cx,$cy, expected 100,120"
root="46,139,87"  # the test desktop's background
import -window root "$work/shot1.png"
expect_pixel "$work/shot1.png" $((cx + 5)) $((cy + 5)) "$root" "key colour see-through"
expect_pixel "$work/shot1.png" $((cx + 95)) $((cy + 95)) "$root" "key colour see-through"
expect_pixel "$work/shot1.png" $((cx + 105)) $((cy + 5)) "51,102,204" "drawn half"
expect_pixel "$work/shot1.png" $((cx + 195)) $((cy + 95)) "51,102,204" "drawn half"
echo 1 > "$go"

await area >/dev/null || exit 1
import -window root "$work/shot2.png"
expect_pixel "$work/shot2.png" $((cx + 120)) $((cy + 20)) "204,51,0" "changed area"
expect_pixel "$work/shot2.png" $((cx + 159)) $((cy + 59)) "204,51,0" "changed area"
expect_pixel "$work/shot2.png" $((cx + 160)) $((cy + 60)) "51,102,204" "outside the changed area"
expect_pixel "$work/shot2.png" $((cx + 5)) $((cy + 5)) "$root" "outside the changed area"
echo 2 > "$go"

wait $pid; code=$?
[ $code -eq 0 ] || fail "probe exit code $code"
[ $failures -eq 0 ] && echo "main window: all checks passed"
exit $((failures > 0))
