#!/usr/bin/env bash
# A private desktop for the tests: Xvfb, openbox and two sound servers with no
# hardware, each with the same devices (a null sink "voxa_sink", "Voxa Null
# Sink", whose monitor is the default source, and a 440 Hz sine source
# "voxa_sine", "Voxa Sine 440 Hz", at half scale):
# - a PulseAudio daemon, the one PULSE_SERVER names;
# - PipeWire as desktops run it: pipewire, wireplumber (on a D-Bus session bus
#   of its own, without which it quits) and pipewire-pulse, whose PulseAudio
#   socket VOXA_PIPEWIRE_SERVER names. The live tests that run on both servers
#   switch PULSE_SERVER to it (tests/support/sound_server.h).
#
#   eval "$(scripts/lib/test-env.sh start DIR)"   start, print the client variables
#   scripts/lib/test-env.sh stop DIR               stop exactly what start started
#
# Everything lives in DIR (pids, sockets, logs). Progress goes to stderr.
# TEST_ENV_MEMFD=yes hands sound to clients through memfd as desktops do (the
# default, no, keeps pacat's memfd complaints out of the daemon's log).
# TEST_ENV_PIPEWIRE=no leaves PipeWire out (its tests then fail: run ctest
# with -LE pipewire); TEST_ENV_PULSEAUDIO=no leaves the PulseAudio daemon out
# (PULSE_SERVER then names pipewire-pulse); TEST_ENV_KEEPALIVE=no leaves out
# PulseAudio's quiet recorder, so that a program under measurement is the
# only recorder of the null sink, as on a desktop.
set -u
action="${1:-}"; dir="${2:-}"
[ -n "$action" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
mkdir -p "$dir"; dir="$(cd "$dir" && pwd)"
run="$dir/run"; home="$dir/home"; logs="$dir/logs"; pids="$dir/pids"
sock="$run/pulse/native"

log() { echo "[test-env] $*" >&2; }
alive() { [ -f "$pids/$1" ] && kill -0 "$(cat "$pids/$1")" 2>/dev/null; }

stop_one() {
  alive "$1" || { rm -f "$pids/$1"; return 0; }
  local pid; pid=$(cat "$pids/$1")
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  rm -f "$pids/$1"
}

stop_all() {
  for p in keepalive pulseaudio pipewire-pulse wireplumber pipewire dbus openbox xvfb; do stop_one "$p"; done
}

wait_until() {  # wait_until SECONDS NAME CMD...
  local end=$(( $(date +%s) + $1 )) name="$2"; shift 2
  until "$@" >/dev/null 2>&1; do
    alive "$name" || { log "$name died; see $logs/$name.log"; tail -5 "$logs/$name.log" >&2; return 1; }
    [ "$(date +%s)" -lt "$end" ] || { log "$name not ready"; return 1; }
    sleep 0.05
  done
}

free_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo ":$n"; return 0; }
  done
  return 1
}

start_all() {
  mkdir -p "$run/pulse" "$home" "$logs" "$pids"; chmod 700 "$run" "$run/pulse"
  local display; display=$(free_display) || { log "no free display"; return 1; }
  echo "$display" > "$dir/display"

  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset </dev/null >"$logs/xvfb.log" 2>&1 &
  echo $! > "$pids/xvfb"
  wait_until 20 xvfb xdpyinfo -display "$display" || return 1

  DISPLAY="$display" HOME="$home" openbox --sm-disable </dev/null >"$logs/openbox.log" 2>&1 &
  echo $! > "$pids/openbox"
  wait_until 20 openbox sh -c "xprop -display $display -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || return 1
  xsetroot -display "$display" -solid '#2e8b57' 2>/dev/null || true

  if [ "${TEST_ENV_PULSEAUDIO:-yes}" != no ]; then
    start_pulseaudio || return 1
    log "desktop $display and PulseAudio at $sock ready"
  fi

  if [ "${TEST_ENV_PIPEWIRE:-yes}" != no ]; then
    start_pipewire || return 1
    log "PipeWire at $pw_sock ready"
    echo "export VOXA_PIPEWIRE_SERVER=unix:$pw_sock"
    echo "export VOXA_PIPEWIRE_RUNTIME_DIR=$pw_run"
  fi
  echo "export DISPLAY=$display"
  if [ "${TEST_ENV_PULSEAUDIO:-yes}" != no ]; then
    echo "export PULSE_SERVER=unix:$sock"
  else
    echo "export PULSE_SERVER=unix:$pw_sock"
  fi
  echo "export XDG_RUNTIME_DIR=$run"
  echo "export VOXA_TEST_ENV=$dir"
}

start_pulseaudio() {
  cat > "$dir/voxa.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$sock
load-module module-null-sink sink_name=voxa_sink rate=44100 channels=2 sink_properties="device.description='Voxa Null Sink'"
load-module module-sine-source source_name=voxa_sine rate=44100 frequency=440 source_properties="device.description='Voxa Sine 440 Hz'"
set-default-sink voxa_sink
set-default-source voxa_sink.monitor
PA
  env -u DISPLAY -u PULSE_SERVER HOME="$home" XDG_RUNTIME_DIR="$run" \
    pulseaudio -n -F "$dir/voxa.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
      --realtime=no --high-priority=no --enable-memfd="${TEST_ENV_MEMFD:-no}" --log-target=stderr \
      </dev/null >"$logs/pulseaudio.log" 2>&1 &
  echo $! > "$pids/pulseaudio"
  wait_until 20 pulseaudio sh -c "PULSE_SERVER=unix:$sock pactl list short sources | grep -q voxa_sine" || return 1

  [ "${TEST_ENV_KEEPALIVE:-yes}" = no ] && return 0
  # The null sink renders far ahead until a stream asks for low latency; a
  # quiet recorder keeps it ticking every block so new streams get data at once.
  PULSE_SERVER="unix:$sock" HOME="$home" parec --latency=5808 -d voxa_sink.monitor \
    --format=s16le --rate=44100 --channels=2 --client-name=test-env-keepalive \
    </dev/null >/dev/null 2>"$logs/keepalive.log" &
  echo $! > "$pids/keepalive"
  PULSE_SERVER="unix:$sock" HOME="$home" timeout 5 parec --latency-msec=20 -d voxa_sink.monitor \
    --format=s16le --rate=44100 --channels=2 2>/dev/null | head -c 4 >/dev/null
}

# PipeWire's own clients and pw-cli find it through the runtime folder; its
# PulseAudio clients through pipewire-pulse's socket in the same folder.
pw_run="$dir/pipewire/run"; pw_home="$dir/pipewire/home"; pw_sock="$pw_run/pulse/native"
pw_env=(env -u DISPLAY -u PULSE_SERVER -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME
        -u PIPEWIRE_REMOTE -u PIPEWIRE_RUNTIME_DIR -u PULSE_RUNTIME_PATH
        HOME="$pw_home" XDG_RUNTIME_DIR="$pw_run" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/pipewire/bus")
# pactl and pw-cli against it; a PULSE_SERVER of its own keeps pactl from
# starting a PulseAudio daemon while pipewire-pulse is not up yet.
pw_client() { "${pw_env[@]}" PULSE_SERVER="unix:$pw_sock" "$@"; }
pw_launch() {  # pw_launch NAME CMD...: env execs CMD, so the pid noted is the daemon's own
  local name="$1"; shift
  "${pw_env[@]}" "$@" </dev/null >"$logs/$name.log" 2>&1 &
  echo $! > "$pids/$name"
}

start_pipewire() {
  mkdir -p "$pw_run" "$pw_home"; chmod 700 "$pw_run"
  # No hardware: wireplumber would take the machine's sound cards, cameras
  # and Bluetooth devices (the user's own session may be using them).
  mkdir -p "$pw_home/.config/wireplumber/main.lua.d" "$pw_home/.config/wireplumber/bluetooth.lua.d"
  printf '%s\n' "alsa_monitor.enabled = false" "v4l2_monitor.enabled = false" "libcamera_monitor.enabled = false" \
    > "$pw_home/.config/wireplumber/main.lua.d/51-no-hardware.lua"
  echo "bluez_monitor.enabled = false" > "$pw_home/.config/wireplumber/bluetooth.lua.d/51-no-hardware.lua"
  pw_launch dbus dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/pipewire/bus"
  wait_until 20 dbus test -S "$dir/pipewire/bus" || return 1
  pw_launch pipewire pipewire
  wait_until 20 pipewire test -S "$pw_run/pipewire-0" || return 1
  pw_launch wireplumber wireplumber
  pw_launch pipewire-pulse pipewire-pulse
  wait_until 20 pipewire-pulse pw_client pactl info || return 1
  # pipewire-pulse's module-null-sink cuts a description at its first blank,
  # and it has no sine source: both are made as PipeWire nodes, which linger
  # after pw-cli ends. PipeWire's test source plays at full scale; its
  # converter's channel volumes halve it (its own volume property would be
  # applied twice, by the source and by the converter).
  pw_client pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=voxa_sink
    node.description=\"Voxa Null Sink\" media.class=Audio/Sink object.linger=true audio.position=[FL FR] }" \
    >>"$logs/pw-cli.log" 2>&1 || return 1
  pw_client pw-cli create-node adapter "{ factory.name=audiotestsrc library.name=audiotestsrc/libspa-audiotestsrc
    node.name=voxa_sine node.description=\"Voxa Sine 440 Hz\" media.class=Audio/Source object.linger=true
    audio.position=[FL FR] }" >>"$logs/pw-cli.log" 2>&1 || return 1
  # pw-cli ends with 0 even when it finds no such node: the echoed parameter tells.
  wait_until 20 pipewire pw_client sh -c "pw-cli set-param voxa_sine Props '{ channelVolumes: [ 0.5, 0.5 ] }' |
    grep -q channelVolumes" || return 1
  # The defaults are wireplumber's to keep: it may come up after pipewire-pulse.
  wait_until 20 wireplumber pw_client sh -c "pactl set-default-sink voxa_sink &&
    pactl set-default-source voxa_sink.monitor && pactl info | grep -qx 'Default Source: voxa_sink.monitor' &&
    pactl list short sources | grep -q voxa_sine" || return 1
}

case "$action" in
  start) start_all || { log "start failed; stopping what was started"; stop_all; exit 1; } ;;
  stop) stop_all ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
