#!/usr/bin/env bash
# A private PipeWire daemon for the tests that record real audio through PipeWire's pulse
# server: pipewire, wireplumber and pipewire-pulse with a runtime folder (XDG_RUNTIME_DIR) and
# a D-Bus session bus of their own, carrying the test devices of sound-devices.sh. It runs
# headless and as root; the machine's own sound setup is left alone.
#
#   pipewire-server.sh start DIR [TONE.wav TONE_B.wav]   start the daemons in DIR, play the
#                                                        tones in a loop into the two sinks
#   pipewire-server.sh fixture DIR [TONE.wav TONE_B.wav] the same, but a daemon that cannot
#                                                        start is no failure: the tests skip
#   pipewire-server.sh stop DIR    stop the tones and every process that start started
#   pipewire-server.sh freeze DIR  stop the pulse server's process: it takes connections and never
#                          answers (thaw DIR resumes it)
#   pipewire-server.sh env DIR     print the environment a client needs (for eval)
#   pipewire-server.sh terminate|kill|stop-tones DIR   as for sound-server.sh: end the pulse
#                                  server's process with SIGTERM or SIGKILL, or stop the tones
#
# start ends with DIR/status holding "ok" or the reason it could not start, and DIR/pulse-address
# holding the pulse server's address; stop leaves "stopped" in DIR/status.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound-devices.sh"

readonly SERVER_KIND="PipeWire"
readonly PULSE_PROCESS=pipewire-pulse
pulse_pid_file() { echo "$1/pipewire-pulse.pid"; }

# Started in this order, stopped in the reverse one.
readonly DAEMONS=(pipewire wireplumber pipewire-pulse)

client_env() {
  local dir=$1
  printf 'export HOME=%q\n' "$dir/home"
  printf 'export XDG_RUNTIME_DIR=%q\n' "$dir/run"
  printf 'export XDG_CONFIG_HOME=%q\n' "$dir/home/.config"
  printf 'export XDG_STATE_HOME=%q\n' "$dir/home/.local/state"
  printf 'export PULSE_RUNTIME_PATH=%q\n' "$dir/run/pulse"
  printf 'export PULSE_SERVER=%q\n' "unix:$dir/run/pulse/native"
  printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "unix:path=$dir/run/bus"
}

stop_server() {
  local dir=$1 i
  stop_tones "$dir"
  for ((i = ${#DAEMONS[@]} - 1; i >= 0; i--)); do
    stop_pid_file "$dir/${DAEMONS[i]}.pid" "${DAEMONS[i]}"
  done
  stop_pid_file "$dir/dbus.pid" dbus-daemon
  [ ! -f "$dir/status" ] || echo stopped >"$dir/status"
}

start_server() {
  local dir=$1 tone=${2:-} tone_b=${3:-}
  DIR=$dir
  STATUS=$dir/status
  mkdir -p "$dir" || exit 1
  stop_server "$dir"
  rm -rf "$dir/run" "$dir/home"
  mkdir -p "$dir/home" "$dir/run" || exit 1
  chmod 700 "$dir/run"
  echo "starting" >"$STATUS"
  echo "unix:$dir/run/pulse/native" >"$dir/pulse-address"

  local program
  for program in "${DAEMONS[@]}" dbus-daemon pactl paplay parec; do
    command -v "$program" >/dev/null || refuse "$program is not installed"
  done
  eval "$(client_env "$dir")"

  dbus-daemon --session --fork --nopidfile --address="unix:path=$dir/run/bus" \
    --print-pid=3 3>"$dir/dbus.pid" >/dev/null 2>&1 ||
    refuse "the D-Bus session bus did not start"
  local daemon
  for daemon in "${DAEMONS[@]}"; do
    # Each in a session of its own, so that nothing of the caller's reaches it.
    setsid "$daemon" >"$dir/$daemon.log" 2>&1 </dev/null &
    echo $! >"$dir/$daemon.pid"
    if [ "$daemon" = pipewire ]; then
      wait_for test -S "$dir/run/pipewire-0" ||
        refuse "pipewire did not start within ${DEADLINE_SECONDS}s (see $dir/pipewire.log)"
    fi
  done
  wait_for pactl info ||
    refuse "pipewire-pulse did not answer within ${DEADLINE_SECONDS}s (see $dir/pipewire-pulse.log)"
  local problem
  problem=$(add_test_devices "$dir" "$tone" "$tone_b") || refuse "$problem"
  echo ok >"$STATUS"
  echo "PipeWire running in $dir" >&2
}

server_script_main "$@"
