#!/usr/bin/env bash
# Meters one live source with Corvane Voice Meter, pavumeter and cava, and
# records it with a bare recorder (parec at the meter's fragment size: what
# any meter of this block rate pays at the least), on PulseAudio and on
# PipeWire (through pipewire-pulse), each program the only recorder of the
# source, as on a desktop. For each it reports: CPU share of one core (all
# its threads), wake-ups a second (context switches of all its threads), the
# sound server's CPU meanwhile, peak memory (VmHWM) and the time from launch
# to the first frame (the bare recorder: its first data). Then, for the meter
# and the bare recorder, how long after a tone starts it reaches the screen
# (the recorder: its output), median and worst of ten starts, right after
# start and again after ten minutes of running. Last, the targets, each on
# both servers.
#
#   bench/compare-peers.sh          3 rounds of 20 s a row, delays after 600 s
#   DURATION=30 ROUNDS=5 DELAY_WAIT=300 SERVERS=pipewire SIGNALS=voice bench/compare-peers.sh
#
# Every row starts a fresh private desktop and sound server (PulseAudio with
# memfd, as desktops have it; or pipewire, wireplumber and pipewire-pulse),
# plays the signal into a null sink and records its monitor. A single 20 s
# window moves with whatever else the machine does meanwhile, so every row is
# taken in several rounds, in turns that run forwards and backwards to spread
# any drift evenly, and the summary gives each program's median over its
# rounds (the server's CPU also its range). pavumeter and cava are installed
# here only (Debian packages). docs/performance.md explains the method.
set -euo pipefail
cd "$(dirname "$0")/.."
duration="${DURATION:-20}"
rounds="${ROUNDS:-3}"
delay_wait="${DELAY_WAIT:-600}"
servers="${SERVERS:-pulseaudio pipewire}"
signals="${SIGNALS:-tone voice}"

scripts/lib/deps.sh test
scripts/lib/deps.sh packages pavumeter cava
scripts/lib/build.sh >/dev/null

work="$(pwd)/build/bench-peers"
rm -rf "$work"; mkdir -p "$work"
desktops=()
cleanup() {
  jobs -p | xargs -r kill 2>/dev/null || true
  for d in "${desktops[@]}"; do scripts/lib/test-env.sh stop "$d" 2>/dev/null; done
}
trap cleanup EXIT

# start_desktop DIR SERVER: a desktop with only that sound server, no other
# recorder on it; sets `server_pids`, the server's processes.
start_desktop() {
  local dir="$1" kind="$2"
  scripts/lib/test-env.sh stop "$dir" 2>/dev/null
  desktops+=("$dir")
  case "$kind" in
    pulseaudio) eval "$(TEST_ENV_MEMFD=yes TEST_ENV_KEEPALIVE=no TEST_ENV_PIPEWIRE=no scripts/lib/test-env.sh start "$dir")"
                server_pids="$(cat "$dir/pids/pulseaudio")" ;;
    pipewire) eval "$(TEST_ENV_PULSEAUDIO=no scripts/lib/test-env.sh start "$dir")"
              server_pids="$(cat "$dir/pids/pipewire" "$dir/pids/pipewire-pulse" "$dir/pids/wireplumber" | tr '\n' ' ')" ;;
  esac
}

now_ms() { date +%s%3N; }
# Time on a CPU in nanoseconds and context switches, summed over the threads
# of the processes given: a thread is woken and switched to once per wake-up.
cpu_ns() { for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{ n += $1 } END { printf "%d", n }'; }
switches() { for p in "$@"; do cat /proc/"$p"/task/*/status 2>/dev/null; done | awk '/ctxt_switches/ { n += $2 } END { printf "%d", n }'; }
alive() { for p in "$@"; do kill -0 "$p" 2>/dev/null || return 1; done; }

# measure NAME PID START_MS FIRST_FRAME_MS
measure() {
  local name="$1" pid="$2" start="$3" first="$4"
  sleep 2  # settle past start-up
  local t0 c0 w0 s0 t1 c1 w1 s1
  # shellcheck disable=SC2086
  t0=$(now_ms); c0=$(cpu_ns "$pid"); w0=$(switches "$pid"); s0=$(cpu_ns $server_pids)
  sleep "$duration"
  # shellcheck disable=SC2086
  t1=$(now_ms); c1=$(cpu_ns "$pid"); w1=$(switches "$pid"); s1=$(cpu_ns $server_pids)
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  # A server that ended meanwhile has no figure.
  local gone=0
  # shellcheck disable=SC2086
  alive $server_pids || gone=1
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  awk -v name="$name" -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v ms=$((t1 - t0)) \
      -v k="${hwm:-0}" -v first="$first" -v start="$start" -v gone="$gone" 'BEGIN {
    printf "%-34s %6.2f %%  %6.1f/s  %8s  %7.1f MiB  %6s ms\n", name, c / ms / 1e4, w * 1000 / ms,
      gone ? "ended" : sprintf("%6.2f %%", s / ms / 1e4), k / 1024, first == "" ? "-" : first - start }' |
    tee -a "$work/results.txt" | tee -a "$work/rounds.txt"
}

# play SIGNAL: a steady 440 Hz tone at half scale, or pink noise whose
# loudness swings three times a second, like speech, so that the levels
# change with every block.
play() {
  local synth
  case "$1" in
    tone) synth=(synth "$((duration + 60))" sine 440 vol 0.5) ;;
    voice) synth=(synth "$((duration + 60))" pinknoise vol 0.5 tremolo 3 90) ;;
  esac
  sox -n -r 44100 -c 2 -b 16 -e signed -t raw - "${synth[@]}" 2>/dev/null |
    pacat --latency=5808 -d voxa_sink --raw --format=s16le --rate=44100 --channels=2 &
  player=$!
}

run_bare() {
  # parec as the meter records: 5808-byte fragments from the monitor; its
  # first frame is its first data.
  rm -f "$work/parec.fifo"; mkfifo "$work/parec.fifo"
  start=$(now_ms)
  parec --latency=5808 -d voxa_sink.monitor --format=s16le --rate=44100 --channels=2 >"$work/parec.fifo" 2>/dev/null &
  pid=$!
  { head -c 4 >/dev/null; now_ms >"$work/parec.first"; cat >/dev/null; } <"$work/parec.fifo" &
  for _ in $(seq 500); do [ -s "$work/parec.first" ] && break; sleep 0.01; done
  first=$(cat "$work/parec.first" 2>/dev/null); rm -f "$work/parec.first"
  measure "$server_name: parec (bare recorder)" "$pid" "$start" "$first"
}

run_meter() {
  # Corvane Voice Meter at 100 %, metering the monitor (device 0, the default source).
  rm -rf "$work/config"; mkdir -p "$work/config/Fernhollow/Corvane"
  start=$(now_ms)
  XDG_CONFIG_HOME="$work/config" VOXA_REPORT_FIRST_FRAME=1 build/voxa 2>"$work/voxa.err" &
  pid=$!
  for _ in $(seq 200); do grep -q 'first frame' "$work/voxa.err" 2>/dev/null && break; sleep 0.02; done
  first=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$work/voxa.err" | head -1)
  measure "$server_name: Corvane Voice Meter" "$pid" "$start" "$first"
}

run_pavumeter() {
  # pavumeter on the same source; its first frame is taken as its window appearing.
  start=$(now_ms)
  pavumeter --record >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
  first=$(now_ms)
  measure "$server_name: pavumeter --record" "$pid" "$start" "$first"
}

run_cava() {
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
  rm -f "$work/cava.fifo" "$work/cava.out"; mkfifo "$work/cava.fifo"
  start=$(now_ms)
  cava -p "$work/cava.conf" >/dev/null 2>&1 &
  pid=$!
  cat "$work/cava.fifo" > "$work/cava.out" &
  for _ in $(seq 500); do [ -s "$work/cava.out" ] && break; sleep 0.01; done
  first=$(now_ms)
  measure "$server_name: cava (raw output)" "$pid" "$start" "$first"
}

# Each program's median over the rounds of one signal, from its rows in
# rounds.txt, in the same columns (peak memory: the highest of the rounds;
# the server: also its lowest and highest).
summary() {
  awk -v rounds="$rounds" '
    function sorted(list, v,   n, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n
    }
    function median(list,   v, n) {
      n = sorted(list, v)
      if (n == 0) return ""
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function range(list,   v, n) { n = sorted(list, v); return n ? sprintf("%.2f-%.2f", v[1], v[n]) : "-" }
    {
      name = substr($0, 1, 34); sub(/ +$/, "", name)
      rest = substr($0, 35); sub(/^ +/, "", rest); n = split(rest, f, " +")
      if (!(name in seen)) { seen[name] = 1; order[++count] = name }
      cpu[name] = cpu[name] " " f[1]; wake[name] = wake[name] " " f[3] + 0
      if (f[4] != "ended") server[name] = server[name] " " f[4]
      off = f[4] == "ended" ? 4 : 5
      if (f[off + 1] + 0 > peak[name] + 0) peak[name] = f[off + 1]
      if (f[off + 3] != "-") first[name] = first[name] " " f[off + 3]
    }
    END {
      printf "Median of %d rounds (server: median, and its range over the rounds):\n", rounds
      for (i = 1; i <= count; i++) {
        name = order[i]
        s = median(server[name])
        printf "%-34s %6.2f %%  %6.1f/s  %8s %11s  %7.1f MiB  %6s ms\n", name, median(cpu[name]), median(wake[name]),
          s == "" ? "ended" : sprintf("%6.2f %%", s), "(" range(server[name]) ")", peak[name],
          first[name] == "" ? "-" : median(first[name])
      }
    }' "$work/rounds.txt" | tee "$work/summary-$1.txt" | tee -a "$work/results.txt"
}

# The targets from one signal's summary, on each server.
targets() {
  awk -v signal="$1" '
    /^Median/ { next }
    {
      split($0, a, ":"); server = a[1]
      name = substr($0, 1, 34); sub(/^[^:]*: /, "", name); sub(/ +$/, "", name)
      rest = substr($0, 35); sub(/^ +/, "", rest); n = split(rest, f, " +")
      cpu = f[1]; wake = f[3] + 0; srv = f[4]; rng = f[6]; gsub(/[()]/, "", rng); mem = f[7]
      servers[server] = 1
      if (name ~ /^Corvane/) { mcpu[server] = cpu; mwake[server] = wake; msrv[server] = srv; mmem[server] = mem }
      else if (name ~ /^parec/) { bwake[server] = wake; split(rng, r, "-"); blo[server] = r[1]; bhi[server] = r[2] }
      else if (cheap[server] == "" || cpu + 0 < cheap[server] + 0) { cheap[server] = cpu; peer[server] = name }
    }
    END {
      for (s in servers) {
        printf "%s, %s: meter CPU / cheapest peer (%s) %.2f (target <= 0.33)\n", s, signal, peer[s], mcpu[s] / cheap[s]
        printf "%s, %s: meter wake-ups / bare recorder %.2f (target <= 1.10)\n", s, signal, mwake[s] / bwake[s]
        printf "%s, %s: server with the meter %.2f %%, with the bare recorder %s-%s %% (target: within)\n", s, signal, msrv[s], blo[s], bhi[s]
        printf "%s, %s: meter peak memory %.1f MiB (target <= 30)\n", s, signal, mmem[s]
      }
    }' "$work/summary-$1.txt" | tee -a "$work/results.txt"
}

: > "$work/results.txt"
for signal in $signals; do
  printf '\nSignal: %s (load average %s), %d rounds of %d s\n%-34s %8s  %8s  %8s  %11s  %9s\n' "$signal" \
    "$(cut -d' ' -f1-3 /proc/loadavg)" "$rounds" "$duration" "program" "CPU" "wake-ups" "server" "peak memory" \
    "first frame" | tee -a "$work/results.txt"
  : > "$work/rounds.txt"
  rows=()
  for s in $servers; do for r in run_bare run_meter run_pavumeter run_cava; do rows+=("$s:$r"); done; done
  for round in $(seq "$rounds"); do
    for row in "${rows[@]}"; do
      server_name="${row%%:*}"
      start_desktop "$work/env" "$server_name"
      play "$signal"
      sleep 2
      "${row#*:}"
      kill "$player" 2>/dev/null || true
      wait "$player" 2>/dev/null || true
    done
    mapfile -t rows < <(printf '%s\n' "${rows[@]}" | tac)
  done
  scripts/lib/test-env.sh stop "$work/env"
  summary "$signal"
  targets "$signal"
done

# The delays: the meter and the bare recorder on each server, each on a
# desktop and server of its own, all at once, so that the ten minutes are
# spent once.
printf '\nTone to screen (meter) or to data (bare recorder), ten starts each, at start and after %d s (load average %s)\n' \
  "$delay_wait" "$(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$work/results.txt"
delayed=()
for s in $servers; do
  for who in meter bare; do
    dir="$work/delay-$s-$who"
    start_desktop "$dir" "$s"
    out="$work/delay-$s-$who.txt"
    if [ "$who" = meter ]; then
      mkdir -p "$dir/config"
      XDG_CONFIG_HOME="$dir/config" build/voxa >/dev/null 2>&1 &
      pid=$!
      window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^VOXA$' | head -1)
      sleep 2
      build/tools/tone_delay --window "$window" --onsets 10 --again-after "$delay_wait" >"$out" 2>&1 &
    else
      parec --latency=5808 -d voxa_sink.monitor --format=s16le --rate=44100 --channels=2 2>/dev/null |
        build/tools/tone_delay --stdin --onsets 10 --again-after "$delay_wait" >"$out" 2>&1 &
    fi
    delayed+=("$!:$s:$who")
  done
done
for d in "${delayed[@]}"; do
  wait "${d%%:*}" || true
  IFS=: read -r _ s who <<<"$d"
  label="$s: $([ "$who" = meter ] && echo "Corvane Voice Meter" || echo "parec (bare recorder)")"
  sed -n 's/^\(start\|after [0-9]* s\): median_ms \([^ ]*\) worst_ms \([^ ]*\).*/\1 \2 \3/p' "$work/delay-$s-$who.txt" |
    awk -v label="$label" '{ when = $1 == "start" ? "at start" : "after " $2 " s"; m = $(NF - 1); w = $NF
      printf "%-34s %-12s median %6s ms  worst %6s ms\n", label, when, m, w }' | tee -a "$work/results.txt"
done
for s in $servers; do
  awk -v s="$s" '$0 ~ "^" s ": " {
      key = ($0 ~ /Corvane/ ? "m" : "b") ($0 ~ /at start/ ? "0" : "1"); v[key] = $(NF - 4) }
    END { block = 32.9
      printf "%s: meter delay - bare recorder delay %.1f ms at start, %.1f ms later (target <= %.1f); meter after - at start %.1f ms (target: no growth)\n",
        s, v["m0"] - v["b0"], v["m1"] - v["b1"], block, v["m1"] - v["m0"] }' "$work/results.txt" | tee -a "$work/results.txt"
done
echo "Results in $work/results.txt"
