#!/usr/bin/env bash
# Meters one live source with Corvane Voice Meter, pavumeter and cava in the
# same run and reports, for each: CPU share of one core while metering, peak
# memory (VmHWM) and the time from launch to the first drawn frame.
#
#   bench/compare-peers.sh            20 s of metering per program
#   DURATION=60 bench/compare-peers.sh
#
# It starts its own private desktop and PulseAudio daemon, plays a steady tone
# into the null sink and meters the sink's monitor. pavumeter and cava are
# installed here only (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
duration="${DURATION:-20}"

scripts/lib/deps.sh test
for p in pavumeter cava; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends pavumeter cava >/dev/null
    break
  fi
done
scripts/lib/build.sh >/dev/null

work="$(pwd)/build/bench-peers"
rm -rf "$work"; mkdir -p "$work/config/Fernhollow/Corvane"
cleanup() {
  jobs -p | xargs -r kill 2>/dev/null || true
  scripts/lib/test-env.sh stop "$work/env"
}
trap cleanup EXIT
# Desktop sound servers hand clients their audio through memfd shared memory;
# the test desktop turns that off only to keep its logs quiet, and without it
# every client re-maps shared memory for each chunk of sound.
eval "$(TEST_ENV_MEMFD=yes scripts/lib/test-env.sh start "$work/env")"

now_ms() { date +%s%3N; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# measure NAME PID START_MS FIRST_FRAME_MS
measure() {
  local name="$1" pid="$2" start="$3" first="$4"
  sleep 2  # settle past start-up
  local t0 c0 t1 c1
  t0=$(now_ms); c0=$(ticks "$pid")
  sleep "$duration"
  t1=$(now_ms); c1=$(ticks "$pid")
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  local cpu; cpu=$(awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) 'BEGIN { printf "%.1f", 100 * c / hz / (ms / 1000) }')
  printf '%-22s %8s %%  %8.1f MiB  %8s ms\n' "$name" "$cpu" "$(awk -v k="$hwm" 'BEGIN{print k/1024}')" "$((first - start))" | tee -a "$work/results.txt"
}

# play SIGNAL: a steady 440 Hz tone at half scale, or pink noise whose
# loudness swings three times a second, like speech, so that the levels
# change with every block.
play() {
  local synth
  case "$1" in
    tone) synth=(synth "$((duration * 3 + 30))" sine 440 vol 0.5) ;;
    voice) synth=(synth "$((duration * 3 + 30))" pinknoise vol 0.5 tremolo 3 90) ;;
  esac
  sox -n -r 44100 -c 2 -b 16 -e signed -t raw - "${synth[@]}" 2>/dev/null |
    pacat --latency=5808 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 &
  player=$!
}

run_all() {
  # Corvane Voice Meter at 100 %, metering the monitor (device 0, the default source).
  start=$(now_ms)
  XDG_CONFIG_HOME="$work/config" VOXA_REPORT_FIRST_FRAME=1 build/voxa 2>"$work/voxa.err" &
  pid=$!
  for _ in $(seq 200); do grep -q 'first frame' "$work/voxa.err" 2>/dev/null && break; sleep 0.02; done
  first=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$work/voxa.err" | head -1)
  measure "Corvane Voice Meter" "$pid" "$start" "${first:-$start}"

  # pavumeter on the same source; its first frame is taken as its window appearing.
  start=$(now_ms)
  pavumeter --record >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
  first=$(now_ms)
  measure "pavumeter --record" "$pid" "$start" "$first"

  # cava reading the same source, drawing raw frames into a pipe; its first frame
  # is its first byte of output.
  cat > "$work/cava.conf" <<CONF
[input]
method = pulse
source = voxa_sink.monitor
[output]
method = raw
raw_target = $work/cava.fifo
data_format = binary
CONF
  rm -f "$work/cava.fifo"; mkfifo "$work/cava.fifo"
  start=$(now_ms)
  cava -p "$work/cava.conf" >/dev/null 2>&1 &
  pid=$!
  cat "$work/cava.fifo" > "$work/cava.out" &
  for _ in $(seq 500); do [ -s "$work/cava.out" ] && break; sleep 0.01; done
  first=$(now_ms)
  measure "cava (raw output)" "$pid" "$start" "$first"
}

: > "$work/results.txt"
for signal in tone voice; do
  play "$signal"
  printf '\nSignal: %s\n%-22s %10s  %12s  %11s\n' "$signal" "program" "CPU" "peak memory" "first frame" | tee -a "$work/results.txt"
  run_all
  kill "$player" 2>/dev/null || true
  pkill -f "pacat --latency=5808 -d voxa_sink" 2>/dev/null || true
done
echo "Results in $work/results.txt"
