#!/usr/bin/env bash
# Runs a Windows test program under wine64 in the given prefix.
#   wine-run.sh [--tone] PREFIX PROGRAM [ARGS...]   run PROGRAM
#   wine-run.sh --make-prefix PREFIX                 make a fresh prefix
#   wine-run.sh --stop PREFIX                        stop the prefix's wineserver
# --tone plays a 440 Hz tone of amplitude 16384 into the test desktop's null
# sink (whose monitor is wine's wave-input device 0) while PROGRAM runs.
set -uo pipefail
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# WINE_MORE_OVERRIDES: further DLL overrides of one test (a test without
# sound drivers, for one).
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${WINE_MORE_OVERRIDES:+;$WINE_MORE_OVERRIDES}"

case "${1:-}" in
  --make-prefix)
    export WINEPREFIX="$2"
    [ -e "$WINEPREFIX" ] && { "$wineserver" -k 2>/dev/null; rm -rf "$WINEPREFIX"; }
    # The first start makes the prefix; its complaints about rundll32 and
    # the missing 32-bit wine are harmless for 64-bit programs.
    "$wine" wineboot --init >"$WINEPREFIX.log" 2>&1
    "$wineserver" -w
    [ -d "$WINEPREFIX/drive_c/windows" ] || { cat "$WINEPREFIX.log"; exit 1; }
    # The dialog was drawn with Windows fonts that wine lacks; the Liberation
    # fonts have the same widths, so every text fits its place as on Windows.
    for font in "Arial=Liberation Sans" "Arial Narrow=Liberation Sans Narrow" \
                "Microsoft Sans Serif=Liberation Sans"; do
      "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${font%%=*}" /t REG_SZ \
        /d "${font#*=}" /f >>"$WINEPREFIX.log" 2>&1
    done
    "$wineserver" -w
    exit 0 ;;
  --stop)
    WINEPREFIX="$2" "$wineserver" -k 2>/dev/null
    exit 0 ;;
esac

tone=
if [ "${1:-}" = --tone ]; then tone=1; shift; fi
export WINEPREFIX="$1"; shift
: "${DISPLAY:?the test desktop is not running (scripts/test starts it)}"

player=
if [ -n "$tone" ]; then
  : "${PULSE_SERVER:?no PulseAudio of the test desktop (scripts/test starts it)}"
  # -D: no dither, so the peak is exactly half scale. A quarter second of
  # buffer keeps the tone whole while wine starts on a busy machine; with
  # less, the sink fills gaps with silence and a block holds only a part of
  # the tone.
  sox -D -q -n -r 44100 -c 2 -b 16 -e signed -t raw - synth 120 sine 440 vol 0.5 2>/dev/null |
    pacat --latency-msec=250 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 &
  player=$!
  # Ending pacat ends sox too, at its next write into the closed pipe.
  trap 'kill $player 2>/dev/null; wait 2>/dev/null' EXIT
fi
"$wine" "$@"
