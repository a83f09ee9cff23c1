#!/usr/bin/env bash
# The real voxa.exe under wine on the test desktop, read back from the
# window manager, screenshots and its settings file:
#   place    the window at its stored place with its caption, dragged by its
#            picture, and the place it was left stored at the close
#   seethrough  borderless and on top: the picture's key colour shows the
#            desktop, and the window manager keeps it above the others
#   levels   silence, a quiet and a loud tone as lit segments on the screen
#   dialog   right click opens the setup dialog, OK writes the settings file
#            in the order of the first save
#   glue     sitting on another wine window by title, offsets 10 and -20;
#            staying put when it closes, joining a window titled just after it
#            opened and a new one that opens
#   nodevice no sound input: the box, and exit code 0 once it is closed
#   resize   the user drags the frame's corner: the picture follows one
#            resize behind, and its size is stored at the close
#   help     F1 asks the shell to open the help page beside the program
#   same     the Linux program and this one, one after the other, for the
#            same steady tone on a first run: the same frame, pixel for pixel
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
    xdotool mousemove $((dx + 461 + 36)) $((dy + 335 + 16)) click 1
    until_true 15 eval '[ -z "$(window_named "Corvane Meter Setup")" ]' || fail "the dialog stayed open after OK"
    # Each value goes to the file as it is written: the save is over once
    # its last one is there.
    until_true 10 grep -q '^MeterSize=' "$ini" || fail "no complete settings file after OK"
    keys=$(tr -d '\r' < "$ini" | grep -v '^\[' | grep '=' | cut -d= -f1 | tr '\n' ' ')
    expected="Device Name Device Short Name cal decay amber borderless ontop Stereo TopColor BaseColor Blend password Locked left top size Blocks Vertical Graphic Hpos Vpos MeterSize "
    [ "$keys" = "$expected" ] || fail "settings file keys: '$keys', expected '$expected'"
    grep -q '^\[Input\]' "$ini" && grep -q '^\[Form\]' "$ini" || fail "sections missing: $(cat "$ini")"
    close_voxa "$meter" || fail "exit code $?"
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
