#!/usr/bin/env bash
# What a Wayland compositor does to the meter, which runs there through
# XWayland. Weston (the reference compositor) runs nested in a private Xvfb
# with its x11 backend, so its whole screen can be captured with ImageMagick,
# beside a private PulseAudio daemon; the meter runs on weston's XWayland
# display. Each case prints what it found, read from the X server
# (XWayland's window positions, properties and shapes), from weston's log of
# its X window manager, and from a screenshot of weston's screen, which it
# keeps in OUT:
#
#   position     the stored position (left/top) against where the meter shows,
#                over several starts
#   on-top       "always on top" under a native Wayland window opened later
#   see-through  a borderless meter's key colour: cut out, or shown
#   glue-x11     gluing onto an X window, following it when it is dragged,
#                and a move that an X client asks for
#   glue-wayland gluing onto a native Wayland window (weston-terminal)
#   drag         dragging the meter with the left button
#
# Found on weston 10.0.1 with XWayland 22.1.9 (Debian 12): the stored
# position is kept only when weston's window manager reads the window's
# first place before the moves the meter asks for at start (0 to 2 starts in
# 6); no "always on top" (no _NET_WM_STATE_ABOVE); the key colour shows
# black; no glue (the meter cannot find X windows inside weston's frames,
# and weston ignores the moves an X client asks for); no X window for a
# native Wayland window to glue onto; dragging the meter works.
#
#   bench/wayland-limits.sh [OUT]      OUT defaults to build/wayland-limits
#
# Installs weston and xwayland (Debian packages) if missing; needs the test
# packages (scripts/lib/deps.sh test) and builds build/voxa. Not part of
# scripts/test: it describes the compositor, not the meter.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="${1:-$root/build/wayland-limits}"

scripts/lib/deps.sh test
scripts/lib/deps.sh packages weston xwayland
scripts/lib/build.sh >/dev/null

rm -rf "$out"; mkdir -p "$out"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  scripts/lib/test-env.sh stop "$out/env"
}
trap cleanup EXIT
eval "$(scripts/lib/test-env.sh start "$out/env")"
outer="$DISPLAY"
unset DISPLAY
socket="wayland-limits-$$"

# The xwm-wm-x11 scope logs what weston's X window manager sees of each X
# window: where it was created, the moves it was asked for, where it mapped.
DISPLAY="$outer" weston --backend=x11-backend.so --use-pixman --width=1024 --height=700 --xwayland \
  --socket="$socket" --no-config --log="$out/weston.log" --logger-scopes=log,xwm-wm-x11 \
  </dev/null >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "xserver listening on display" "$out/weston.log" 2>/dev/null && break; sleep 0.1; done
xw="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$out/weston.log" | head -1)"
output="$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$out/weston.log" | head -1)"
[ -n "$xw" ] && [ -n "$output" ] || { echo "weston did not start; see $out/weston.log" >&2; exit 1; }
echo "$(weston --version); XWayland $(Xwayland -version 2>&1 | sed -n 's/.*[Vv]ersion \([0-9.]*\).*/\1/p' | head -1)"
echo "weston's screen: window $output on $outer; its XWayland: $xw"
echo "XWayland's _NET_SUPPORTED:$(DISPLAY=$xw xprop -root _NET_SUPPORTED 2>/dev/null | cut -d= -f2)"
echo

# --- helpers -------------------------------------------------------------------
onx() { DISPLAY="$xw" "$@"; }
# The client area's top-left corner of X window $1 in weston's screen.
corner() { onx xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x","y}'; }
# The id of the visible X window titled exactly $1, waiting up to 10 s.
window() {
  local id
  for _ in $(seq 100); do
    id="$(onx xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" || true
    [ -n "$id" ] && { sleep 1.5; echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
shot() { DISPLAY="$outer" import -window "$output" "$out/$1.png"; }
# The colour at x,y of screenshot $1, as rrggbb.
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }
# Starts the meter with settings $1 (INI text) and arguments $2...
meter() {
  local config="$out/config-$((${#pids[@]}))"
  mkdir -p "$config/Fernhollow/Corvane"
  printf '%b' "$1" >"$config/Fernhollow/Corvane/voxa.ini"
  shift
  DISPLAY="$xw" XDG_CONFIG_HOME="$config" "$root/build/voxa" "$@" >>"$out/voxa.log" 2>&1 &
  pids+=($!)
  meter_pid=$!
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# Presses the left button at x,y of weston's screen, moves by dx,dy in steps
# and lets go: what a user's drag does.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 i
  DISPLAY="$outer" xdotool mousemove --window "$output" "$x" "$y"
  sleep 0.3
  DISPLAY="$outer" xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 20); do
    DISPLAY="$outer" xdotool mousemove --window "$output" $((x + dx * i / 20)) $((y + dy * i / 20))
    sleep 0.05
  done
  DISPLAY="$outer" xdotool mouseup 1
  sleep 1
}
key=400040  # the default picture's margin is the key colour

# --- position ------------------------------------------------------------------
# Several starts: weston keeps where an X window was when it asked to be
# mapped, unless a move the window asked for before (which weston answers
# with a place of its own) has reached weston's window manager first.
kept=0; starts=6
for i in $(seq "$starts"); do
  mark=$(wc -l <"$out/weston.log")
  meter '[Form]\nleft=400\ntop=300\n'
  w="$(window VOXA)"; at="$(corner "$w")"
  [ "$i" -eq 1 ] && shot position
  [ "$at" = "406,327" ] && kept=$((kept + 1))
  seen="$(tail -n +"$((mark + 1))" "$out/weston.log")"
  echo "position: start $i, stored left=400 top=300: the client area shows at $at (the frame adds 6,27);" \
       "weston saw it created at$(echo "$seen" | sed -n "s/.*CREATE_NOTIFY (window $w, at (\([^)]*\)).*/ \1/p")," \
       "$(echo "$seen" | grep -c "CONFIGURE_REQUEST (window $w)") moves asked," \
       "mapped at$(echo "$seen" | sed -n "s/.*MAP_REQUEST (window $w,.*@ \([-0-9]*,[-0-9]*\)).*/ \1/p")"
  stop "$meter_pid"
done
echo "position: the stored position kept in $kept of $starts starts"

# --- on-top --------------------------------------------------------------------
meter '[Form]\nOnTop=1\n'
w="$(window VOXA)"; at="$(corner "$w")"
echo "on-top: the meter's _NET_WM_STATE:$(onx xprop -id "$w" _NET_WM_STATE | cut -d= -f2)"
WAYLAND_DISPLAY="$socket" weston-terminal --maximized >/dev/null 2>&1 &
pids+=($!); terminal=$!
sleep 3; shot on-top
echo "on-top: with a maximized weston-terminal opened after it, the colour at the meter's corner $at" \
     "is $(pixel on-top "$((${at%,*} + 4))" "$((${at#*,} + 4))") (the meter's own: $key)"
stop "$terminal"; stop "$meter_pid"

# --- see-through ---------------------------------------------------------------
meter '[Form]\nborderless=1\n'
w="$(window VOXA)"; at="$(corner "$w")"; shot see-through
size="$(onx xwininfo -id "$w" | awk '/Width/{w=$2} /Height/{h=$2} END{print w"x"h}')"
echo "see-through: borderless meter of $size at $at; its X shape:" \
     "$(onx xwininfo -shape -id "$w" | sed -n 's/ *Window shape extents: *//p')"
echo "see-through: key-coloured margin at $((${at%,*} + 4)),$((${at#*,} + 4)) shows" \
     "$(pixel see-through "$((${at%,*} + 4))" "$((${at#*,} + 4))"); the desktop beside the meter:" \
     "$(pixel see-through "$((${at%,*} + ${size%x*} + 20))" "$((${at#*,} + 20))")"
stop "$meter_pid"

# --- glue-x11 ------------------------------------------------------------------
# The target asks for a place right of where the meter opens (weston keeps an
# X window's own first place when it asks for no move before it maps).
DISPLAY="$xw" xmessage -title "Glue Target" -geometry 260x150+740+80 "the glue target" >/dev/null 2>&1 &
pids+=($!); target_pid=$!
target="$(window "Glue Target")"
mark=$(wc -l <"$out/weston.log")
meter '[Form]\n' "Glue Target" 20 30
w="$(window VOXA)"
t="$(corner "$target")"; m="$(corner "$w")"
echo "glue-x11: target's client area at $t, meter's at $m: offset" \
     "$((${m%,*} - ${t%,*})),$((${m#*,} - ${t#*,})) (asked: 20,30)"
# Drag the target by its title bar, just above its client area; a press that
# weston takes only as the click that activates the window is made again.
for _ in 1 2; do
  drag "$((${t%,*} + 60))" "$((${t#*,} - 12))" -250 300
  t2="$(corner "$target")"
  [ "$t2" != "$t" ] && break
done
m2="$(corner "$w")"; shot glue-x11
echo "glue-x11: target dragged to $t2, meter at $m2: offset $((${m2%,*} - ${t2%,*})),$((${m2#*,} - ${t2#*,}))"
moves="$(tail -n +"$((mark + 1))" "$out/weston.log" | grep "CONFIGURE_REQUEST (window $w)")"
echo "glue-x11: the meter asked weston's window manager for $(echo "$moves" | grep -c .) moves, the last to" \
     "$(echo "$moves" | tail -1 | sed 's/.*) //')"
echo "glue-x11: the target's parent window $(onx xwininfo -tree -id "$target" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')" \
     "(the root is $(onx xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')); _NET_CLIENT_LIST:" \
     "$(onx xprop -root _NET_CLIENT_LIST | sed 's/^_NET_CLIENT_LIST//')"
# A move that an X client asks for, as the meter's glue would.
onx xdotool windowmove "$w" 500 300; sleep 1
echo "glue-x11: the meter moved to 500,300 through X (xdotool windowmove): now at $(corner "$w")"
stop "$meter_pid"; stop "$target_pid"

# --- glue-wayland --------------------------------------------------------------
WAYLAND_DISPLAY="$socket" weston-terminal >/dev/null 2>&1 &
pids+=($!); terminal=$!
sleep 2
meter '[Form]\n' "Wayland Terminal" 20 30
w="$(window VOXA)"; shot glue-wayland
echo "glue-wayland: X windows titled \"Wayland Terminal\":" \
     "$(onx xdotool search --name '^Wayland Terminal$' 2>/dev/null | wc -l); the meter at $(corner "$w")"
echo "glue-wayland: the X windows XWayland knows:" \
     "$(onx xwininfo -root -tree | grep -o '"[^"]*"' | sort -u | tr '\n' ' ')"
stop "$meter_pid"; stop "$terminal"

# --- drag ----------------------------------------------------------------------
meter '[Form]\n'
w="$(window VOXA)"; at="$(corner "$w")"
drag "$((${at%,*} + 100))" "$((${at#*,} + 100))" 250 150
echo "drag: the meter dragged by 250,150 from $at to $(corner "$w")"
shot drag
stop "$meter_pid"
echo
echo "screenshots: $out/*.png"
