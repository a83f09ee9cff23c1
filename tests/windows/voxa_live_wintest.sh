#!/usr/bin/env bash
# The real voxa.exe under wine on the test desktop, read back from the
# window manager, screenshots and its settings file:
#   place    the window at its stored place with its caption, dragged by its
#            picture, and the place it was left stored at the close
#   seethrough  borderless and on top: the picture's key colour shows the
#            desktop, and the window manager keeps it above the others
#   levels   silence, a quiet and a loud tone as lit segments on the screen
#   dialog   right click opens the setup dialog with every check box's
#            caption left of its box; OK writes the settings file in the
#            order of the first save, with CR LF as Windows writes its own
#   calibration  the calibration typed in the dialog is what OK (or Enter
#            in the window-size box) stores; the headroom label shows its
#            longer text whole at once
#   errorstop  OK when the settings file cannot be written: the error
#            report is a sentence with its full stop
#   encodings  settings files as Windows editors write them (ANSI, UTF-16
#            with a mark) with a non-ASCII caption and picture path: read
#            right, and a save keeps their encoding and line ends; a file the
#            program makes with a character the code page lacks is UTF-16
#   glue     sitting on another wine window by title, offsets 10 and -20;
#            staying put when it closes, joining a window titled just after it
#            opened and a new one that opens
#   nodevice no sound input: the box, and exit code 0 once it is closed
#   resize   the user drags the frame's corner: the picture follows one
#            resize behind, and its size is stored at the close
#   help     F1 asks the shell to open the help page beside the program
#   same     the Linux program and this one, one after the other, for the
#            same steady tone on a first run: the same frame, pixel for pixel
#   recover  the sound server behind wine's wave input killed under the
#            metering program (the meter goes dark, no box) and started again
#            (it lights again by itself); then the chosen input taken away
#            (the default input stands in, and the settings say device 0) and
#            brought back (the meter goes back to it)
#   voxa_live_wintest.sh PREFIX VOXA.exe HELPER.exe PROBE.exe CHECK [LINUX-VOXA]
#   (WINE_RUN: wine-run.sh)
# HELPER.exe --other-window TITLE X Y [NEW-TITLE MS] shows another program's
# window (renamed to NEW-TITLE after MS milliseconds);
# PROBE.exe --frame tells where the client area of a framed main window lies
# from its outer corner. Places are checked as the program sets them, in the
# system's coordinates: under wine the window manager draws a frame of its
# own, thinner than the system's, around the same client area.
set -uo pipefail
prefix="$1"; voxa="$(realpath "$2")"; helper="$3"; probe="$4"; check="$5"; linux_voxa="${6:-}"
settings="$prefix/drive_c/ProgramData/Fernhollow/Corvane"
ini="$settings/voxa.ini"
work="$(mktemp -d)"
pids=()
cleanup() {
  # The wine processes first (children of the runners started here): they
  # hold the test's output open.
  for p in "${pids[@]}"; do pkill -P "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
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
  local title="$1" id=""
  if ! until_true 30 eval 'id=$(window_named "$title"); [ -n "$id" ]'; then
    # What the screen shows instead (a box, a window under another name).
    if [ -n "${voxa_pid:-}" ]; then
      kill -0 "$voxa_pid" 2>/dev/null && echo "the program still runs" >&2 || echo "the program has ended" >&2
    fi
    echo "visible windows instead of \"$title\":" >&2
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" >&2
    done
    # A window of that title that is there but not shown, and how it stands.
    for w in $(xdotool search --name "^$title\$" 2>/dev/null); do
      echo "  not shown: $w, $(xwininfo -id "$w" 2>/dev/null | grep -E 'Map State|Absolute upper-left|Width|Height' | tr -s ' ' | tr '\n' ',')" >&2
    done
    return 1
  fi
  echo "$id"
}

client_corner() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  echo "$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")" \
       "$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")"
}

# The framed main window's outer corner in the system's coordinates.
read -r _ frame_dx frame_dy < <("$WINE_RUN" "$prefix" "$probe" --frame | tr -d '\r')
[ -n "${frame_dy:-}" ] || { echo "FAIL: no frame offsets from the probe"; exit 1; }
outer_corner() {
  local x y
  read -r x y < <(client_corner "$1") || return 1
  echo "$((x - frame_dx)) $((y - frame_dy))"
}

start_voxa() {  # start_voxa [ARGS...]: runs the program from its build folder
  (cd "$(dirname "$voxa")" && exec "$WINE_RUN" "$prefix" "$voxa" "$@") &
  voxa_pid=$!
  pids+=("$voxa_pid")
}

close_voxa() {  # close_voxa WINDOW: the close request, then the exit code
  # The window manager's close request, repeated while the program runs on,
  # as a user clicks the close box again.
  local end=$((SECONDS + 30))
  while kill -0 "$voxa_pid" 2>/dev/null; do
    [ $SECONDS -ge $end ] && { fail "the program did not end after the close request"; return 1; }
    wmctrl -i -c "$1" 2>/dev/null
    sleep 1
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
      NR > 1 { red[$1 "," $2] = $3 }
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

# The 200 x 290 frame at the middle of the 512 x 512 default picture, read as
# "centre left right" lit pairs, but only when every pixel of it is what
# those pairs draw with the default colours: black panel, dark segments
# 0x111111, lit pair i in red 255 - 11i. A frame caught half painted, or
# covered, reads as nothing. The same model as the Linux end-to-end tests'.
exact_frame() {  # exact_frame WINDOW
  local cx cy
  read -r cx cy < <(client_corner "$1") || return 1
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "200x290+$((cx + 156))+$((cy + 111))" +repage -depth 8 txt:- |
    awk -F'[,:() ]+' '
      NR > 1 { px[$1 "," $2] = $3 " " $4 " " $5 }
      END {
        split("80 16 144", lefts, " ")
        for (c = 1; c <= 3; c++) {
          n = 0
          while (n <= 10 && (split(px[(lefts[c] + 18) "," (145 - 12 * n)], v, " ") == 3) && v[1] >= 145) n++
          lit[c] = n
        }
        for (y = 0; y < 290; y++)
          for (x = 0; x < 200; x++) {
            want = "0 0 0"
            for (c = 1; c <= 3; c++) {
              if (x < lefts[c] || x >= lefts[c] + 36) continue
              for (i = 0; i <= 10; i++) {
                if (!((y >= 140 - 12 * i && y < 150 - 12 * i) || (y >= 152 + 12 * i && y < 162 + 12 * i))) continue
                want = i < lit[c] ? (255 - 11 * i) " 0 0" : "17 17 17"
              }
            }
            if (px[x "," y] != want) exit 1
          }
        print lit[1], lit[2], lit[3]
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

open_dialog() {  # open_dialog METER: a right click; sets dialog and its client corner dx dy
  local cx cy
  read -r cx cy < <(client_corner "$1") || return 1
  xdotool mousemove $((cx + 40)) $((cy + 40)) click 3
  dialog=$(await_window "Corvane Meter Setup") || return 1
  read -r dx dy < <(client_corner "$dialog") || return 1
  sleep 1  # painted
}
press_ok() {  # the dialog's OK, and the dialog gone
  xdotool mousemove $((dx + 461 + 36)) $((dy + 335 + 16)) click 1
  until_true 15 eval '[ -z "$(window_named "Corvane Meter Setup")" ]'
}
crlf_only() {  # crlf_only: every line of the text on stdin ends in CR LF
  perl -0777 -ne 'exit(/(?<!\r)\n/ ? 1 : 0)'
}
# A PulseAudio daemon of the check's own, started as the test desktop starts
# its own, so that it can be killed and started again without disturbing the
# desktop's; PULSE_SERVER points the programs and players at it.
own_server() {
  own="$work/pulse"; sock="$own/run/pulse/native"
  mkdir -p "$own/run/pulse" "$own/home"; chmod 700 "$own/run" "$own/run/pulse"
  cat > "$own/voxa.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$sock
load-module module-null-sink sink_name=voxa_sink rate=44100 channels=2 sink_properties="device.description='Voxa Null Sink'"
load-module module-sine-source source_name=voxa_sine rate=44100 frequency=440 source_properties="device.description='Voxa Sine 440 Hz'"
set-default-sink voxa_sink
set-default-source voxa_sink.monitor
PA
  export PULSE_SERVER="unix:$sock"
}
start_server() {
  env -u DISPLAY HOME="$own/home" XDG_RUNTIME_DIR="$own/run" \
    pulseaudio -n -F "$own/voxa.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
      --realtime=no --high-priority=no --enable-memfd=no --log-target=stderr \
      </dev/null >>"$own/log" 2>&1 &
  server=$!
  pids+=("$server")
  until_true 20 eval 'pactl list short sources 2>/dev/null | grep -q voxa_sine'
}
no_box() { [ -z "$(xdotool search --onlyvisible --name "Error" 2>/dev/null)" ]; }

case "$check" in
  place)
    printf '[Form]\r\nleft=150\r\ntop=90\r\nborderless=0\r\n' > "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$meter")" = "150 90" ]' ||
      fail "window at $(outer_corner "$meter"), stored 150 90"
    # Dragged by its picture, it follows the mouse; the close stores where
    # it was left.
    read -r cx cy < <(client_corner "$meter")
    xdotool mousemove $((cx + 40)) $((cy + 40)) mousedown 1
    sleep 0.3
    for step in 10 20 30 40 50 60; do xdotool mousemove $((cx + 40 + step)) $((cy + 40 + step / 2)); sleep 0.05; done
    sleep 0.3
    xdotool mouseup 1
    until_true 10 eval '[ "$(outer_corner "$meter")" = "210 120" ]' ||
      fail "dragged window at $(outer_corner "$meter"), expected 210 120"
    close_voxa "$meter" || fail "exit code $?"
    stored=$(tr -d '\r' < "$ini" | grep -E '^(left|top)=' | tr '\n' ' ')
    [ "$stored" = "left=210 top=120 " ] || fail "stored after the drag: $stored"
    ;;
  seethrough)
    printf '[Form]\r\nleft=150\r\ntop=90\r\nborderless=1\r\nontop=1\r\n' > "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 10 eval 'xprop -id "$meter" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' ||
      fail "not on top: $(xprop -id "$meter" _NET_WM_STATE)"
    until_true 15 eval '[ "$(client_corner "$meter")" = "150 90" ]' ||
      fail "borderless window at $(client_corner "$meter"), stored 150 90"
    sleep 1
    import -window root "$work/shot.png"
    pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info: | sed -e 's/^srgba\?(//' -e 's/)$//' -e 's/,1$//'; }
    # The default picture's margin is the key colour; its frame is not.
    [ "$(pixel 155 95)" = "46,139,87" ] || fail "key colour at 5,5 shows $(pixel 155 95), not the desktop"
    [ "$(pixel $((150 + 156 + 100)) $((90 + 111 + 5)))" != "46,139,87" ] || fail "the meter's frame is see-through"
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
    # Every check box shows its caption left of its box: the box, white
    # inside, at the right end of its place, and the caption's dark pixels
    # in its left half; the control's style says so too (BS_LEFTTEXT).
    sleep 1
    import -window root "$work/shot.png"
    # VOXA_SHOTS=DIR keeps a picture of the dialog there, to look at.
    if [ -n "${VOXA_SHOTS:-}" ]; then
      mkdir -p "$VOXA_SHOTS" && import -window "$dialog" "$VOXA_SHOTS/dialog.png" 2>/dev/null || true
    fi
    for box in "No Borders:43 351 125 17" "Always on top:43 327 125 16"; do
      caption=${box%%:*}
      read -r x y w h <<<"${box#*:}"
      read -r white_left white_right dark_left dark_right < <(
        convert "$work/shot.png" -crop "${w}x${h}+$((dx + x))+$((dy + y))" +repage -depth 8 txt:- |
          awk -F'[,:() ]+' -v w="$w" '
            NR > 1 {
              if ($3 == 255 && $4 == 255 && $5 == 255) { if ($1 < 20) wl++; else if ($1 >= w - 20) wr++ }
              if ($3 + $4 + $5 < 240) { if ($1 < w / 2) dl++; else dr++ }
            }
            END { print wl + 0, wr + 0, dl + 0, dr + 0 }')
      [ "$white_left" -eq 0 ] && [ "$white_right" -ge 50 ] && [ "$dark_left" -gt "$dark_right" ] ||
        fail "check box \"$caption\" not captioned on the left: white at the left end $white_left, at the right end $white_right; dark left half $dark_left, right half $dark_right"
      style=$("$WINE_RUN" "$prefix" "$probe" --style "Corvane Meter Setup" "$caption" | tr -d '\r')
      [ -n "$style" ] && (( 0x$style & 0x20 )) || fail "check box \"$caption\" without BS_LEFTTEXT: style '$style'"
    done
    xdotool mousemove $((dx + 461 + 36)) $((dy + 335 + 16)) click 1
    until_true 15 eval '[ -z "$(window_named "Corvane Meter Setup")" ]' || fail "the dialog stayed open after OK"
    # Each value goes to the file as it is written: the save is over once
    # its last one is there.
    until_true 10 grep -q '^MeterSize=' "$ini" || fail "no complete settings file after OK"
    keys=$(tr -d '\r' < "$ini" | grep -v '^\[' | grep '=' | cut -d= -f1 | tr '\n' ' ')
    expected="Device Name Device Short Name cal decay amber borderless ontop Stereo TopColor BaseColor Blend password Locked left top size Blocks Vertical Graphic Hpos Vpos MeterSize "
    [ "$keys" = "$expected" ] || fail "settings file keys: '$keys', expected '$expected'"
    grep -q '^\[Input\]' "$ini" && grep -q '^\[Form\]' "$ini" || fail "sections missing: $(cat "$ini")"
    # Made by the program, in ASCII alone: as Windows writes its own files,
    # with CR LF and no byte-order mark.
    crlf_only < "$ini" || fail "the file the program made has lines without CR LF: $(od -c "$ini" | head -5)"
    [ "$(head -c 1 "$ini")" = "[" ] || fail "the file the program made starts with $(head -c 3 "$ini" | od -An -tx1)"
    close_voxa "$meter" || fail "exit code $?"
    ;;
  calibration)
    printf '[Form]\r\ncal=-4\r\nleft=100\r\ntop=60\r\n' > "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    open_dialog "$meter" || { fail "no setup dialog after a right click"; exit 1; }
    type_calibration() {  # into the emptied calibration box
      xdotool mousemove $((dx + 8 + 132 + 18)) $((dy + 211 + 34 + 12)) click 1
      sleep 0.3
      xdotool key End shift+Home BackSpace
      xdotool type --delay 150 -- "$1"
      sleep 1.5  # the meter has read the box and written the label
    }
    label() {  # label FILE: the headroom label's place on the screen
      import -window root "$work/shot.png" && convert "$work/shot.png" -crop "60x16+$((dx + 8 + 275))+$((dy + 211 + 62))" +repage "$1"
    }
    label "$work/label-4.png"
    type_calibration -20
    label "$work/label-20.png"
    press_ok || fail "the dialog stayed open after OK"
    until_true 10 grep -q '^MeterSize=' "$ini" || fail "no complete settings file after OK"
    stored=$(tr -d '\r' < "$ini" | grep '^cal=')
    [ "$stored" = "cal=-20" ] || fail "OK after typing -20 stored $stored"
    # Opened again, the dialog shows the box as stored, and the label drawn
    # whole is what it showed the moment it grew.
    open_dialog "$meter" || { fail "no setup dialog the second time"; exit 1; }
    label "$work/label-20-again.png"
    differ=$(compare -metric AE "$work/label-4.png" "$work/label-20.png" null: 2>&1)
    [ "$differ" != 0 ] || fail "the headroom label did not change from -4 to -20"
    differ=$(compare -metric AE "$work/label-20.png" "$work/label-20-again.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the headroom label grown to its new text differs in $differ pixels from the same text drawn anew"
    # Enter in the window-size box is OK too.
    type_calibration -30
    xdotool mousemove $((dx + 384 + 292 + 20)) $((dy + 8 + 16 + 12)) click 1
    sleep 0.3
    xdotool key Return
    until_true 15 eval '[ -z "$(window_named "Corvane Meter Setup")" ]' || fail "the dialog stayed open after Enter"
    until_true 10 eval '[ "$(tr -d "\r" < "$ini" | grep "^cal=")" = "cal=-30" ]' ||
      fail "Enter after typing -30 stored $(tr -d '\r' < "$ini" | grep '^cal=')"
    close_voxa "$meter" || fail "exit code $?"
    stored=$(tr -d '\r' < "$ini" | grep '^cal=')
    [ "$stored" = "cal=-30" ] || fail "after the close: $stored"
    ;;
  errorstop)
    # A folder where the settings file belongs: OK cannot save.
    rm -f "$ini"
    mkdir -p "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    open_dialog "$meter" || { fail "no setup dialog after a right click"; exit 1; }
    xdotool mousemove $((dx + 461 + 36)) $((dy + 335 + 16)) click 1
    report=""
    until_true 20 eval 'report=$("$WINE_RUN" "$prefix" "$probe" --box-text "Corvane Voice Meter" | tr -d "\r")' ||
      fail "no error report under the application's title after OK"
    expected='Unable to write to C:\ProgramData\Fernhollow\Corvane\\voxa.ini.'
    [ "$report" = "$expected" ] || fail "the error report says '$report', expected '$expected'"
    xdotool windowactivate --sync "$(window_named "Corvane Voice Meter")" key Return 2>/dev/null
    until_true 10 eval '[ -z "$(window_named "Corvane Voice Meter")" ]' || fail "the error report stayed"
    # Closing cannot save either: its box, then the end, exit code 0.
    wmctrl -i -c "$meter"
    until_true 20 eval '[ -n "$(window_named "Corvane Error")" ]' || fail "no box after the failed save on exit"
    xdotool windowactivate --sync "$(window_named "Corvane Error")" key Return 2>/dev/null
    until_true 20 eval '! kill -0 "$voxa_pid" 2>/dev/null' || fail "the program runs on after the failed save on exit"
    wait "$voxa_pid"; code=$?
    [ $code -eq 0 ] || fail "exit code $code"
    rmdir "$ini"
    ;;
  encodings)
    # A picture in a folder and under a name with "ü" and "é", all one colour.
    mkdir -p "$prefix/drive_c/Bilder Bühne"
    convert -size 300x400 'xc:rgb(0,128,255)' "BMP3:$prefix/drive_c/Bilder Bühne/grün é.bmp"
    picture='C:\Bilder Bühne\grün é.bmp'
    lines=('[Input]' 'Short Name="Bühne é"' '[Form]' "Graphic=$picture" 'left=100' 'top=60')
    for form in ansi utf16; do
      case $form in
        ansi) printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t CP1252 > "$ini"
              text() { iconv -f CP1252 -t UTF-8 < "$ini"; } ;;
        utf16) { printf '\xFF\xFE'; printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t UTF-16LE; } > "$ini"
               text() { tail -c +3 "$ini" | iconv -f UTF-16LE -t UTF-8; } ;;
      esac
      start_voxa
      meter=$(await_window "Bühne é") || { fail "$form: no window with the caption Bühne é"; exit 1; }
      # The picture, shown: the window's bottom right corner in its colour.
      sleep 1
      read -r cx cy < <(client_corner "$meter")
      read -r w h < <(xwininfo -id "$meter" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
      import -window root "$work/shot.png"
      colour=$(convert "$work/shot.png" -format "%[pixel:p{$((cx + w - 10)),$((cy + h - 10))}]" info: | sed -e 's/^srgba\?(//' -e 's/)$//' -e 's/,1$//')
      [ "$colour" = "0,128,255" ] || fail "$form: the picture is not shown: $colour at the window's corner ($w x $h)"
      [ -z "$(xdotool search --onlyvisible --name "VOXA Meter Error" 2>/dev/null)" ] || fail "$form: an error box about the picture"
      open_dialog "$meter" || { fail "$form: no setup dialog after a right click"; exit 1; }
      press_ok || fail "$form: the dialog stayed open after OK"
      until_true 10 eval 'text | grep -q "^MeterSize="' || fail "$form: no complete settings file after OK"
      case $form in
        ansi) [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = "5b49" ] && ! iconv -f UTF-8 -t UTF-8 < "$ini" >/dev/null 2>&1 ||
                fail "$form: no longer in the code page: $(head -c 16 "$ini" | od -An -tx1)" ;;
        utf16) [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "$form: no longer UTF-16LE with its mark" ;;
      esac
      text | crlf_only || fail "$form: lines without CR LF after the save: $(text | od -c | head -5)"
      for line in 'Short Name="Bühne é"' "Graphic=$picture" 'size=100'; do
        text | tr -d '\r' | grep -qxF "$line" || fail "$form: no line '$line' after the save: $(text | tr -d '\r')"
      done
      close_voxa "$meter" || fail "$form: exit code $?"
    done
    # The program in a folder whose name the code page cannot hold makes a
    # file with the default picture's path in it: UTF-16LE with its mark.
    folder="$prefix/drive_c/Метр"
    mkdir -p "$folder" && cp "$voxa" "$(dirname "$voxa")/graphic.bmp" "$folder/"
    rm -f "$ini"
    built="$voxa"; voxa="$folder/voxa.exe"
    start_voxa
    voxa="$built"
    meter=$(await_window VOXA) || { fail "no window from the program in $folder"; exit 1; }
    open_dialog "$meter" || { fail "no setup dialog after a right click"; exit 1; }
    press_ok || fail "the dialog stayed open after OK"
    text() { tail -c +3 "$ini" | iconv -f UTF-16LE -t UTF-8; }
    until_true 10 eval 'text 2>/dev/null | grep -q "^MeterSize="' || fail "no complete UTF-16 settings file after OK: $(head -c 16 "$ini" | od -An -tx1)"
    [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "the file made with the path C:\\Метр in it is not UTF-16LE with its mark"
    text | crlf_only || fail "lines without CR LF in the file made"
    text | tr -d '\r' | grep -qxF 'Graphic=C:\Метр\\graphic.bmp' || fail "no default picture path in C:\\Метр: $(text | tr -d '\r' | grep Graphic)"
    close_voxa "$meter" || fail "exit code $?"
    rm -rf "$folder" "$prefix/drive_c/Bilder Bühne"
    ;;
  glue)
    "$WINE_RUN" "$prefix" "$helper" --other-window "Voxa Glue Target" 300 250 &
    other=$!; pids+=($other)
    target=$(await_window "Voxa Glue Target") || { fail "no target window"; exit 1; }
    # A popup with a one-pixel border of its own: its X window is its outer
    # rectangle.
    until_true 15 eval '[ "$(client_corner "$target")" = "300 250" ]' ||
      fail "target at $(client_corner "$target"), asked for 300 250"
    start_voxa "Voxa Glue Target" 10 -20
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$meter")" = "310 230" ]' ||
      fail "meter at $(outer_corner "$meter"), expected 310 230"
    # The target closed: the meter stays where it was.
    pkill -P "$other"; kill "$other" 2>/dev/null
    until_true 15 eval '[ -z "$(window_named "Voxa Glue Target")" ]' || fail "the target did not close"
    sleep 1
    [ "$(outer_corner "$meter")" = "310 230" ] || fail "meter at $(outer_corner "$meter") after the target closed"
    # A window that is given the title just after it opens: joined. (A title
    # changed long after is seen on Windows, but wine does not report it.)
    "$WINE_RUN" "$prefix" "$helper" --other-window "Voxa Glue Later" 500 420 "Voxa Glue Target" 300 &
    other=$!; pids+=($other)
    until_true 20 eval '[ "$(outer_corner "$meter")" = "510 400" ]' ||
      fail "meter at $(outer_corner "$meter") with a window titled late, expected 510 400"
    pkill -P "$other"; kill "$other" 2>/dev/null
    # A target that opens while the meter runs: joined.
    "$WINE_RUN" "$prefix" "$helper" --other-window "Voxa Glue Target" 150 300 &
    pids+=($!)
    until_true 20 eval '[ "$(outer_corner "$meter")" = "160 280" ]' ||
      fail "meter at $(outer_corner "$meter") with a new target, expected 160 280"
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
  resize)
    printf '[Form]\r\nleft=100\r\ntop=60\r\nborderless=0\r\n' > "$ini"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 15 eval '[ "$(outer_corner "$meter")" = "100 60" ]' || fail "window at $(outer_corner "$meter")"
    size() { xwininfo -id "$meter" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
    [ "$(size)" = "510 512" ] || fail "client $(size) at size 100, expected 510 512"
    # Three drags of the bottom-right corner, 100 up and left each in one
    # move. The window takes each size; the picture the client height before
    # each drag: 512, 412, then 312 square. The size is the picture's height
    # before the last one, 412 of 512: 80 %.
    for want in "410 412" "310 312" "210 212"; do
      read -r cx cy < <(client_corner "$meter")
      read -r w h < <(size)
      # The window manager's bottom border below the client's last column.
      xdotool mousemove $((cx + w - 2)) $((cy + h + 3)) mousedown 1
      sleep 0.3
      xdotool mousemove $((cx + w - 52)) $((cy + h - 47))
      sleep 0.3
      xdotool mousemove $((cx + w - 102)) $((cy + h - 97))
      sleep 0.3
      xdotool mouseup 1
      until_true 10 eval '[ "$(size)" = "$want" ]' || fail "client $(size) after a drag, expected $want"
    done
    # The default picture's key-colour margin ends 84 pixels from its left
    # edge; at 312 square, 51 from the client's.
    sleep 1
    read -r cx cy < <(client_corner "$meter")
    import -window root "$work/shot.png"
    pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info: | sed -e 's/^srgba\?(//' -e 's/)$//' -e 's/,1$//'; }
    [ "$(pixel $((cx + 40)) $((cy + 100)))" = "64,0,64" ] && [ "$(pixel $((cx + 60)) $((cy + 100)))" != "64,0,64" ] ||
      fail "the picture's margin does not end between 40 and 60 pixels: $(pixel $((cx + 40)) $((cy + 100))), $(pixel $((cx + 60)) $((cy + 100)))"
    close_voxa "$meter" || fail "exit code $?"
    stored=$(tr -d '\r' < "$ini" | grep -E '^size=')
    [ "$stored" = "size=80" ] || fail "stored after the drags: $stored, expected size=80"
    ;;
  help)
    # A stand-in for the browser, registered for .html in the test prefix
    # (where nothing has it): it writes down the document the shell was
    # asked to open. Wine reads file types from the machine's classes only.
    opened="$work/opened.txt"
    classes='HKLM\Software\Classes'
    reg() { "$WINE_RUN" "$prefix" reg "$@" >/dev/null 2>&1; }
    reg add "$classes\.html" /ve /d VoxaHelpCheck /f &&
      reg add "$classes\VoxaHelpCheck\shell\open\command" /ve /f \
        /d "C:\windows\system32\cmd.exe /c echo %1> Z:${opened//\//\\}" ||
      { fail "could not register the stand-in browser"; exit 1; }
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    xdotool windowactivate --sync "$meter" 2>/dev/null
    xdotool key --window "$meter" F1
    until_true 20 test -s "$opened" || fail "the shell was asked to open nothing after F1"
    # The stand-in ends before the program is closed: wine has crashed at
    # times ending a program whose shell child was still on its way out.
    until_true 10 eval '! pgrep -f "cmd.exe /c echo" >/dev/null'
    sleep 1
    page="Z:$(dirname "$voxa" | tr / '\\')\Help\index.html"
    [ "$(tr -d '\r' < "$opened" | sed 's/ *$//')" = "$page" ] ||
      fail "F1 opened '$(cat "$opened")', expected '$page'"
    [ -z "$(xdotool search --onlyvisible --name "VOXA Meter Error" 2>/dev/null)" ] || fail "an error box after F1"
    close_voxa "$meter" || fail "exit code $?"
    reg delete "$classes\.html" /f; reg delete "$classes\VoxaHelpCheck" /f
    ;;
  recover)
    own_server
    start_server || { fail "the check's own sound server did not start"; exit 1; }
    play 0.2
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    loud="9 10 7 8 7 8"
    until_true 30 eval 'seen=$(columns "$meter"); within "$seen" "$loud"' ||
      fail "before the server went: columns $seen, expected within $loud"
    # The server killed as a crash would: winmm says nothing, the blocks
    # just stop coming.
    kill -KILL "$server"; wait "$server" 2>/dev/null
    stop_play
    until_true 15 eval 'seen=$(columns "$meter"); [ "$seen" = "0 0 0" ]' ||
      fail "the meter did not go dark without its server: columns $seen"
    sleep 3
    kill -0 "$voxa_pid" 2>/dev/null || { fail "the program ended without its server"; exit 1; }
    no_box || fail "a box while the server was away"
    start_server || { fail "the sound server did not start again"; exit 1; }
    play 0.2
    until_true 30 eval 'seen=$(columns "$meter"); within "$seen" "$loud"' ||
      fail "the meter did not light again with the server back: columns $seen"
    no_box || fail "a box after the server came back"
    close_voxa "$meter" || fail "exit code $?"
    stop_play

    # The chosen input, the sine source at half scale, taken away and
    # brought back, while a quiet tone plays into the default input.
    number=$("$WINE_RUN" "$prefix" "$probe" --devices | tr -d '\r' | awk '/ Voxa Sine 440 Hz$/ { print $1 }')
    [ -n "$number" ] || { fail "no sine source among wine's devices"; exit 1; }
    printf '[Input]\r\nDevice Name=Voxa Sine 440 Hz\r\nDevice=%s\r\n' "$number" > "$ini"
    play 0.042
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    sine="10 11 10 11 10 11"; quiet="2 3 0 1 0 1"
    until_true 30 eval 'seen=$(columns "$meter"); within "$seen" "$sine"' ||
      fail "on the chosen sine source: columns $seen, expected within $sine"
    module=$(pactl list short modules | awk '$2 == "module-sine-source" { print $1 }')
    pactl unload-module "$module"
    until_true 20 eval 'seen=$(columns "$meter"); within "$seen" "$quiet"' ||
      fail "the default input did not stand in for the missing one: columns $seen, expected within $quiet"
    pactl load-module module-sine-source \
      "source_name=voxa_sine rate=44100 frequency=440 source_properties=\"device.description='Voxa Sine 440 Hz'\"" >/dev/null
    until_true 30 eval 'seen=$(columns "$meter"); within "$seen" "$sine"' ||
      fail "the meter did not go back to the chosen input: columns $seen, expected within $sine"
    no_box || fail "a box while the input was away"
    # Closed while standing in, the settings say device 0 and keep the name.
    pactl unload-module "$(pactl list short modules | awk '$2 == "module-sine-source" { print $1 }')"
    until_true 20 eval 'seen=$(columns "$meter"); within "$seen" "$quiet"' ||
      fail "the default input did not stand in a second time: columns $seen"
    close_voxa "$meter" || fail "exit code $?"
    stored=$(tr -d '\r' < "$ini" | grep -E '^Device( Name)?=' | sort | tr '\n' ' ')
    [ "$stored" = "Device Name=Voxa Sine 440 Hz Device=0 " ] || fail "stored while standing in: $stored"
    stop_play
    ;;
  same)
    [ -x "$linux_voxa" ] || { echo "no Linux program at '$linux_voxa' (scripts/test builds it first)"; exit 77; }
    # A steady tone whose levels lie well inside their pairs: level 190
    # at the crest, 63 for the centre column (6 pairs, 60 to 71) and 43 for
    # the outer ones (4 pairs, 36 to 47), some 5 % of amplitude from the
    # next edge either way, far more than a sampled crest or the sound
    # server's resampling moves it. So both programs must show the same
    # segments. Each reads the same sound server's monitor as its device 0,
    # on a first run: the default picture, size and calibration.
    play 0.0875
    read_steady() {  # read_steady WINDOW: two equal exact readings in a row
      local a b
      a=$(exact_frame "$1") && sleep 0.5 && b=$(exact_frame "$1") && [ -n "$a" ] && [ "$a" = "$b" ] && echo "$a"
    }
    export XDG_CONFIG_HOME="$work/config"
    "$linux_voxa" &
    voxa_pid=$!; pids+=("$voxa_pid")
    meter=$(await_window VOXA) || { fail "no Linux window with the caption VOXA"; exit 1; }
    until_true 30 eval 'on_linux=$(read_steady "$meter"); [ -n "$on_linux" ] && [ "$on_linux" != "0 0 0" ]' ||
      fail "the Linux meter shows no steady frame for the tone"
    close_voxa "$meter" || fail "Linux exit code $?"
    until_true 15 eval '[ -z "$(window_named VOXA)" ]' || fail "the Linux window stayed"
    start_voxa
    meter=$(await_window VOXA) || { fail "no window with the caption VOXA"; exit 1; }
    until_true 30 eval 'on_windows=$(read_steady "$meter"); [ -n "$on_windows" ] && [ "$on_windows" != "0 0 0" ]' ||
      fail "the Windows meter shows no steady frame for the tone"
    close_voxa "$meter" || fail "exit code $?"
    stop_play
    # Both frames hold exactly the pixels their lit pairs draw, so the same
    # pairs mean the same frame pixel for pixel.
    echo "lit pairs (centre left right): Linux '$on_linux', Windows '$on_windows'"
    [ "$on_linux" = "$on_windows" ] || fail "Linux shows $on_linux, Windows $on_windows"
    ;;
esac

rm -f "$ini"
[ $failures -eq 0 ] && echo "voxa.exe $check: all checks passed"
exit $((failures > 0))
