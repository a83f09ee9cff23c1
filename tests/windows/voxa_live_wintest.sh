#!/usr/bin/env bash
# The real voxa.exe under wine on the test desktop, read back from the
# window manager, screenshots and its settings file:
#   place    the window at its stored place with its caption
#   levels   silence, a quiet and a loud tone as lit segments on the screen
#   dialog   right click opens the setup dialog, OK writes the settings file
#            in the order of the first save
#   glue     sitting on another wine window by title, offsets 10 and -20
#   nodevice no sound input: the box, and exit code 0 once it is closed
#   voxa_live_wintest.sh PREFIX VOXA.exe HELPER.exe CHECK   (WINE_RUN: wine-run.sh)
# HELPER.exe --other-window TITLE X Y shows another program's window.
set -uo pipefail
prefix="$1"; voxa="$2"; helper="$3"; check="$4"
settings="$prefix/drive_c/ProgramData/Fernhollow/Corvane"
ini="$settings/voxa.ini"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The installer makes the settings folder; the program never does.
mkdir -p "$settings"
rm -f "$ini"

until_true() {  # until_true SECONDS COMMAND...: retries every 0.2 s
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
await_window() {  # await_window TITLE → X window id, waiting up to 30 s
  local id=""
  until_true 30 eval 'id=$(window_named "$1"); [ -n "$id" ]' || return 1
  echo "$id"
}

# Outer corner as the window manager places it, frame included.
outer_corner() {
  local info x y left top
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  echo "$((x - ${left:-0})) $((y - ${top:-0}))"
}
client_corner() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  echo "$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")" \
       "$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")"
}

start_voxa() {  # start_voxa [ARGS...]: runs the program from its build folder
  (cd "$(dirname "$voxa")" && exec "$WINE_RUN" "$prefix" "$voxa" "$@") &
  voxa_pid=$!
  pids+=("$voxa_pid")
}

close_voxa() {  # close_voxa WINDOW: the close request, then the exit code
  xdotool windowclose "$1" 2>/dev/null || xdotool windowactivate --sync "$1" key alt+F4
  local end=$((SECONDS + 30))
  while kill -0 "$voxa_pid" 2>/dev/null; do
    [ $SECONDS -ge $end ] && { fail "the program did not end after the close request"; return 1; }
    sleep 0.2
  done
  wait "$voxa_pid"
}

# Lit segment pairs of the three columns (centre, left, right) in the 200 x
# 290 frame drawn at the middle of the 512 x 512 default picture.
columns() {
  local cx cy
  read -r cx cy < <(client_corner "$1") || return 1
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "200x290+$((cx + 156))+$((cy + 111))" +repage -depth 8 txt:- |
    awk -F'[,:() ]+' '
      NR > 1 { red[$1 "," $2] = $4 }
      END {
        split("98 34 162", xs, " ")
        out = ""
        for (c = 1; c <= 3; c++) {
          n = 0
          while (n <= 10 && red[xs[c] "," (145 - 12 * n)] >= 145) n++
          out = out (c > 1 ? " " : "") n
        }
        print out
      }'
}

within() {  # within "C L R" "CLOW CHIGH LLOW LHIGH RLOW RHIGH"
  local c l r a b d e f g
  read -r c l r <<<"$1"; read -r a b d e f g <<<"$2"
  [ -n "$c" ] && [ "$c" -ge "$a" ] && [ "$c" -le "$b" ] && [ "$l" -ge "$d" ] && [ "$l" -le "$e" ] &&
    [ "$r" -ge "$f" ] && [ "$r" -le "$g" ]
}

play() {  # play AMPLITUDE: a 440 Hz tone into the null sink until stopped
  sox -D -q -n -r 44100 -c 2 -b 16 -e signed -t raw - synth 120 sine 440 vol "$1" 2>/dev/null |
    pacat --latency-msec=250 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 &
  player=$!
  pids+=("$player")
}
stop_play() { kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; }

case "$check" in
  place)
    printf '[Form]\r\nleft=150\r\ntop=90\r\nborderless=0\r\n' > "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$meter")" = "150 90" ]' ||
      fail "window at $(outer_corner "$meter"), stored 150 90"
    close_voxa "$meter" || fail "exit code $?"
    ;;
  levels)
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    # Silence: every column dark. At about 1376 at the crest (level 85) the
    # centre lights 3 pairs and the outer columns 1; at about 6553 (level
    # 332) the centre 10 and the outer ones 8. A sampled crest may fall a
    # step short, so each band reaches one pair lower.
    for case in "0 0 0 0 0 0 0" "0.042 2 3 0 1 0 1" "0.2 9 10 7 8 7 8"; do
      read -r amplitude band <<<"$case"
      [ "$amplitude" != 0 ] && play "$amplitude"
      seen=""
      until_true 20 eval 'seen=$(columns "$meter"); within "$seen" "$band"' ||
        fail "tone $amplitude: columns (centre left right) $seen, expected within $band"
      [ "$amplitude" != 0 ] && stop_play
    done
    close_voxa "$meter" || fail "exit code $?"
    ;;
  dialog)
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    read -r cx cy < <(client_corner "$meter")
    xdotool mousemove $((cx + 40)) $((cy + 40)) click 3
    dialog=$(await_window "Corvane Meter Setup") || { fail "no setup dialog after a right click"; exit 1; }
    read -r dx dy < <(client_corner "$dialog")
    xdotool mousemove $((dx + 461 + 36)) $((dy + 335 + 16)) click 1
    until_true 15 eval '[ -z "$(window_named "Corvane Meter Setup")" ]' || fail "the dialog stayed open after OK"
    until_true 10 test -s "$ini" || fail "no settings file after OK"
    keys=$(tr -d '\r' < "$ini" | sed -n 's/^\([^[=][^=]*\)=.*/\1/p' | tr '\n' ' ')
    expected="Device Name Device Short Name cal decay amber borderless ontop Stereo TopColor BaseColor Blend password Locked left top size Blocks Vertical Graphic Hpos Vpos MeterSize "
    [ "$keys" = "$expected" ] || fail "settings file keys: '$keys', expected '$expected'"
    grep -q '^\[Input\]' "$ini" && grep -q '^\[Form\]' "$ini" || fail "sections missing: $(cat "$ini")"
    close_voxa "$meter" || fail "exit code $?"
    ;;
  glue)
    "$WINE_RUN" "$prefix" "$helper" --other-window "Voxa Glue Target" 300 250 &
    pids+=($!)
    target=$(await_window "Voxa Glue Target") || { fail "no target window"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$target")" = "300 250" ]' ||
      fail "target at $(outer_corner "$target"), asked for 300 250"
    start_voxa "Voxa Glue Target" 10 -20
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$meter")" = "310 230" ]' ||
      fail "meter at $(outer_corner "$meter"), expected 310 230"
    close_voxa "$meter" || fail "exit code $?"
    ;;
  nodevice)
    # Without its sound drivers wine's wave input has no device.
    WINE_MORE_OVERRIDES="winepulse.drv,winealsa.drv,wineoss.drv=" start_voxa
    box=""
    until_true 30 eval 'box=$(xdotool search --onlyvisible --name "Error" 2>/dev/null | head -1); [ -n "$box" ]' ||
      { fail "no error box without a sound input"; exit 1; }
    xdotool windowactivate --sync "$box" key Return 2>/dev/null
    end=$((SECONDS + 30))
    while kill -0 "$voxa_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
    if kill -0 "$voxa_pid" 2>/dev/null; then
      fail "the program runs on after the box"
    else
      wait "$voxa_pid"; code=$?
      [ $code -eq 0 ] || fail "exit code $code after the box"
    fi
    ;;
esac

rm -f "$ini"
[ $failures -eq 0 ] && echo "voxa.exe $check: all checks passed"
exit $((failures > 0))
