#!/usr/bin/env bash
# Meters one live source with Corvane Voice Meter, pavumeter and cava in the
# same run and reports, for each: CPU share of one core while metering (all
# its threads), wake-ups a second (context switches of all its threads), the
# sound server's CPU meanwhile, peak memory (VmHWM), the time from launch to
# the first drawn frame, and its CPU against the cheapest peer's. The first
# row of each signal is the sound server with no meter at all: the player and
# the test desktop's own quiet recorder, which every row includes.
#
#   bench/compare-peers.sh            3 rounds of 20 s of metering per program
#   DURATION=30 ROUNDS=5 bench/compare-peers.sh   (keep DURATION under about 40 s: see below)
#
# For every row it starts a fresh private desktop and PulseAudio daemon, plays
# the signal into the null sink and meters the sink's monitor. pavumeter and cava are
# installed here only (Debian packages).
#
# A single 20 s window of each program moves with whatever else the machine
# does meanwhile (the same build and peers took up to half as much again in a
# busier hour), so each signal takes several rounds of every row, in turns
# that run forwards and backwards to spread any drift evenly, and the summary
# gives each program's median over its rounds; every round's rows are
# printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
duration="${DURATION:-20}"
rounds="${ROUNDS:-3}"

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
start_desktop() {
  scripts/lib/test-env.sh stop "$work/env"
  eval "$(TEST_ENV_MEMFD=yes scripts/lib/test-env.sh start "$work/env")"
  server=$(cat "$work/env/pids/pulseaudio")
  server_started=$(started "$server")
}
# When process $1 started, to tell it from a later process with its number.
started() { awk '{print $22}' "/proc/$1/stat" 2>/dev/null; }

now_ms() { date +%s%3N; }
# Time on a CPU in nanoseconds and context switches, summed over the threads
# of process $1: a thread is woken and switched to once per wake-up.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d", n }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { printf "%d", n }'; }

# measure NAME PID START_MS FIRST_FRAME_MS
measure() {
  local name="$1" pid="$2" start="$3" first="$4"
  sleep 2  # settle past start-up
  local t0 c0 w0 s0 t1 c1 w1 s1
  t0=$(now_ms); c0=$(cpu_ns "$pid"); w0=$(switches "$pid"); s0=$(cpu_ns "$server")
  sleep "$duration"
  t1=$(now_ms); c1=$(cpu_ns "$pid"); w1=$(switches "$pid"); s1=$(cpu_ns "$server")
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  # A server that ended meanwhile has no figure (here it was seen to end,
  # for a reason not found, during a long run's last program).
  local gone=0
  case "$(awk '{print $3}' "/proc/$server/stat" 2>/dev/null)" in S | R) ;; *) gone=1 ;; esac
  [ "$(started "$server")" = "$server_started" ] || gone=1
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  awk -v name="$name" -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v ms=$((t1 - t0)) \
      -v k="${hwm:-0}" -v first="$first" -v start="$start" -v gone="$gone" 'BEGIN {
    printf "%-22s %6.2f %%  %6.1f/s  %8s  %7.1f MiB  %6s ms\n", name, c / ms / 1e4, w * 1000 / ms,
      gone ? "ended" : sprintf("%6.2f %%", s / ms / 1e4), k / 1024, first == "" ? "-" : first - start }' |
    tee -a "$work/results.txt" | tee -a "$work/rounds.txt"
}

# The server alone, serving the player and the desktop's quiet recorder.
idle_server() {
  local t0 s0 t1 s1
  t0=$(now_ms); s0=$(cpu_ns "$server")
  sleep "$duration"
  t1=$(now_ms); s1=$(cpu_ns "$server")
  awk -v s=$((s1 - s0)) -v ms=$((t1 - t0)) 'BEGIN {
    printf "%-22s %8s  %8s  %6.2f %%  %11s  %9s\n", "(no meter)", "-", "-", s / ms / 1e4, "-", "-" }' |
    tee -a "$work/results.txt" | tee -a "$work/rounds.txt"
}

# Each program's median over the rounds of one signal, from its rows in
# rounds.txt, in the same columns (peak memory: the highest of the rounds).
summary() {
  awk -v rounds="$rounds" '
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      if (n == 0) return ""
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    {
      name = substr($0, 1, 22); sub(/ +$/, "", name)
      rest = substr($0, 23); sub(/^ +/, "", rest); n = split(rest, f, " +")
      if (!(name in seen)) { seen[name] = 1; order[++count] = name }
      if (name == "(no meter)") { server[name] = server[name] " " f[3]; next }
      cpu[name] = cpu[name] " " f[1]; wake[name] = wake[name] " " f[3] + 0
      if (f[4] != "ended") server[name] = server[name] " " f[4]
      off = f[4] == "ended" ? 4 : 5
      if (f[off + 1] + 0 > peak[name] + 0) peak[name] = f[off + 1]
      if (f[off + 3] != "-") first[name] = first[name] " " f[off + 3]
    }
    END {
      printf "Median of %d rounds:\n", rounds
      for (i = 1; i <= count; i++) {
        name = order[i]
        if (name == "(no meter)") {
          printf "%-22s %8s  %8s  %6.2f %%  %11s  %9s\n", name, "-", "-", median(server[name]), "-", "-"
          continue
        }
        s = median(server[name])
        printf "%-22s %6.2f %%  %6.1f/s  %8s  %7.1f MiB  %6s ms\n", name, median(cpu[name]), median(wake[name]),
          s == "" ? "ended" : sprintf("%6.2f %%", s), peak[name], first[name] == "" ? "-" : median(first[name])
      }
    }' "$work/rounds.txt" | tee -a "$work/results.txt"
}

# The meter's CPU against the cheapest peer's, from the summary just printed.
ratio() {
  tail -n 4 "$work/results.txt" | awk '
    /^Corvane/ { meter = $4 }
    /^(pavumeter|cava)/ { n = split($0, f, " +"); for (i = 1; i <= n; i++) if (f[i] == "%") { cpu = f[i - 1]; break }
                          if (cheapest == "" || cpu < cheapest) { cheapest = cpu; peer = $1 } }
    END { if (cheapest > 0) printf "meter CPU / cheapest peer (%s): %.2f\n", peer, meter / cheapest }' |
    tee -a "$work/results.txt"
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

run_meter() {
  # Corvane Voice Meter at 100 %, metering the monitor (device 0, the default source).
  start=$(now_ms)
  XDG_CONFIG_HOME="$work/config" VOXA_REPORT_FIRST_FRAME=1 build/voxa 2>"$work/voxa.err" &
  pid=$!
  for _ in $(seq 200); do grep -q 'first frame' "$work/voxa.err" 2>/dev/null && break; sleep 0.02; done
  first=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$work/voxa.err" | head -1)
  measure "Corvane Voice Meter" "$pid" "$start" "$first"
}

run_pavumeter() {
  # pavumeter on the same source; its first frame is taken as its window appearing.
  start=$(now_ms)
  pavumeter --record >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
  first=$(now_ms)
  measure "pavumeter --record" "$pid" "$start" "$first"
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
  printf '\nSignal: %s (load average %s), %d rounds of %d s\n%-22s %8s  %8s  %8s  %11s  %9s\n' "$signal" \
    "$(cut -d' ' -f1-3 /proc/loadavg)" "$rounds" "$duration" "program" "CPU" "wake-ups" "server" "peak memory" \
    "first frame" | tee -a "$work/results.txt"
  : > "$work/rounds.txt"
  order=(idle_server run_meter run_pavumeter run_cava)
  for round in $(seq "$rounds"); do
    # Every row on a sound server of its own, started moments before: this
    # daemon's null sink has been seen to stop ticking altogether about a
    # minute after it started (a server then does no work at all, and a meter
    # gets no sound), which made the later rows of a long run meaningless.
    for row in "${order[@]}"; do
      start_desktop
      play "$signal"
      sleep 2
      "$row"
      # The player's pacat; its sox ends on the broken pipe.
      kill "$player" 2>/dev/null || true
      wait "$player" 2>/dev/null || true
    done
    order=($(printf '%s\n' "${order[@]}" | tac))
  done
  summary
  ratio
done
echo "Results in $work/results.txt"
