#!/usr/bin/env bash
# What a glue title that names no window costs while the meter runs: the
# meter's CPU share of one core and wake-ups a second (all its threads), and
# the X server's, over DURATION seconds, started with no title against one
# that no window carries. On a quiet desktop the two must come out the same.
#
#   bench/missing-target.sh              the Linux program, 3 rounds of 20 s each way
#   bench/missing-target.sh --windows    voxa.exe under wine (its wineserver too)
#   DURATION=30 ROUNDS=5 SIGNAL=voice bench/missing-target.sh
#
# Every run has a private desktop (Xvfb, openbox, PulseAudio) of its own,
# started moments before, with a signal playing into the null sink the meter
# records from: a steady tone (SIGNAL=tone, the default), after whose first
# frame the meter draws nothing, so that whatever the X server does is the
# search's; or pink noise whose loudness swings three times a second like
# speech (SIGNAL=voice), which redraws the meter on every block. The rounds alternate (none, missing, missing, none, ...) so
# that a drift of the machine's load falls on both alike; each run's row is
# printed, then the median of each kind.
set -euo pipefail
cd "$(dirname "$0")/.."
duration="${DURATION:-20}"
rounds="${ROUNDS:-3}"
signal="${SIGNAL:-tone}"
windows=; [ "${1:-}" = --windows ] && windows=1

work="$(pwd)/build/bench-missing-target"
rm -rf "$work"; mkdir -p "$work/config/Fernhollow/Corvane"
wine_run="$(pwd)/tests/windows/wine-run.sh"
prefix="$work/wine-prefix"
if [ -n "$windows" ]; then
  [ -x build-windows/voxa.exe ] || { echo "build-windows/voxa.exe missing: run scripts/build-windows" >&2; exit 1; }
  "$wine_run" --make-prefix "$prefix"
  mkdir -p "$prefix/drive_c/ProgramData/Fernhollow/Corvane"
else
  [ -x build/voxa ] || { echo "build/voxa missing: run scripts/lib/build.sh" >&2; exit 1; }
fi

player=; runner=
cleanup() {
  [ -n "$runner" ] && { pkill -P "$runner" 2>/dev/null || true; kill "$runner" 2>/dev/null || true; }
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  [ -n "$windows" ] && "$wine_run" --stop "$prefix"
  scripts/lib/test-env.sh stop "$work/env"
}
trap cleanup EXIT

# Time on a CPU in nanoseconds and context switches, summed over the threads
# of process $1: a thread is woken and switched to once per wake-up.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d", n }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { printf "%d", n }'; }
now_ms() { date +%s%3N; }

# The wineserver of our prefix (other prefixes may have one running too).
wineserver_pid() {
  local p
  for p in $(pgrep -x "wineserver|wineserver64"); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && { echo "$p"; return; }
  done
}

# run KIND: one run of the meter, with no title (none) or a missing one.
run() {
  local kind="$1" args=() pid server wserver=
  [ "$kind" = missing ] && args=("Voxa No Such Window" 10 -20)
  scripts/lib/test-env.sh stop "$work/env"
  eval "$(scripts/lib/test-env.sh start "$work/env" 2>/dev/null)"
  server=$(cat "$work/env/pids/xvfb")
  local synth=(synth "$((duration + 60))" sine 440 vol 0.2)
  [ "$signal" = voice ] && synth=(synth "$((duration + 60))" pinknoise vol 0.5 tremolo 3 90)
  sox -n -r 44100 -c 2 -b 16 -e signed -t raw - "${synth[@]}" 2>/dev/null |
    pacat --latency=5808 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 &
  player=$!
  if [ -n "$windows" ]; then
    (cd build-windows && exec "$wine_run" "$prefix" "$(pwd)/voxa.exe" "${args[@]}") &
    runner=$!
    timeout 60 xdotool search --sync --onlyvisible --name "^VOXA\$" >/dev/null 2>&1 || true
    pid=$(pgrep -P "$runner" | head -1)
    wserver=$(wineserver_pid)
  else
    XDG_CONFIG_HOME="$work/config" build/voxa "${args[@]}" &
    pid=$!
    timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name "^VOXA\$" >/dev/null 2>&1 || true
  fi
  sleep 3  # past start-up
  local t0 c0 w0 s0 sw0 v0 vw0 t1 c1 w1 s1 sw1 v1 vw1
  t0=$(now_ms); c0=$(cpu_ns "$pid"); w0=$(switches "$pid"); s0=$(cpu_ns "$server"); sw0=$(switches "$server")
  [ -n "$wserver" ] && { v0=$(cpu_ns "$wserver"); vw0=$(switches "$wserver"); }
  sleep "$duration"
  t1=$(now_ms); c1=$(cpu_ns "$pid"); w1=$(switches "$pid"); s1=$(cpu_ns "$server"); sw1=$(switches "$server")
  [ -n "$wserver" ] && { v1=$(cpu_ns "$wserver"); vw1=$(switches "$wserver"); }
  awk -v kind="$kind" -v ms=$((t1 - t0)) -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) \
      -v sw=$((sw1 - sw0)) -v v="${v1:-0}" -v v0="${v0:-0}" -v vw="${vw1:-0}" -v vw0="${vw0:-0}" \
      -v wine="$windows" 'BEGIN {
    printf "%-8s %6.2f %%  %6.1f/s   %6.2f %%  %6.1f/s", kind, c / ms / 1e4, w * 1000 / ms, s / ms / 1e4, sw * 1000 / ms
    if (wine) printf "   %6.2f %%  %6.1f/s", (v - v0) / ms / 1e4, (vw - vw0) * 1000 / ms
    printf "\n" }' | tee -a "$work/rounds.txt"
  if [ -n "$windows" ]; then
    pkill -P "$runner" 2>/dev/null || true; kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true; runner=
  else
    kill "$pid"; wait "$pid" 2>/dev/null || true
  fi
  kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true; player=
}

: > "$work/rounds.txt"
printf '%s, signal %s, load average %s on %s cores, %d rounds of %d s\n' \
  "$([ -n "$windows" ] && echo "voxa.exe under wine" || echo build/voxa)" "$signal" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)" \
  "$rounds" "$duration"
printf '%-8s %8s  %8s   %8s  %8s' title "meter" "wake-ups" "X server" "wake-ups"
[ -n "$windows" ] && printf '   %8s  %8s' wineserver wake-ups
printf '\n'
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then run none; run missing; else run missing; run none; fi
done
echo "Median of $rounds rounds (load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
awk '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { gsub(/%|\/s/, ""); k = $1; if (!(k in seen)) { seen[k] = 1; order[++count] = k }
    for (i = 2; i <= NF; i++) col[k, i] = col[k, i] " " $i; width = NF }
  END {
    for (r = 1; r <= count; r++) {
      k = order[r]; printf "%-8s", k
      for (i = 2; i <= width; i++) printf (i % 2 ? "  %6.1f/s " : " %6.2f %% "), median(col[k, i])
      printf "\n"
    }
  }' "$work/rounds.txt"
