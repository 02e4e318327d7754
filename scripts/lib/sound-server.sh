#!/usr/bin/env bash
# A private PulseAudio server for the tests that record real audio: the test devices of
# sound-devices.sh (two null sinks, the first one's monitor the default source, and an input),
# reached natively and by ALSA through the pulse plugin, and optionally a test tone played into
# each sink without a gap. Everything lives in one directory, the machine's own
# sound and ALSA configuration are left alone, and it works as root as well.
#
#   sound-server.sh start DIR [TONE.wav TONE_B.wav]   start the server in DIR, play the tones
#                                                     in a loop into the two sinks
#   sound-server.sh fixture DIR [TONE.wav TONE_B.wav] the same, but a server that cannot start
#                                                     is no failure: the tests read why and skip
#   sound-server.sh stop DIR               stop the tone and the server
#   sound-server.sh freeze DIR  stop the pulse server's process: it takes connections and never
#                          answers (thaw DIR resumes it)
#   sound-server.sh env DIR                print the environment a client needs (for eval)
#   sound-server.sh terminate|kill DIR     end the pulse server's process with SIGTERM or SIGKILL,
#                                          leaving the tones to fail on their own
#   sound-server.sh stop-tones DIR         stop the tones alone
#   sound-server.sh --allow-exit start ... a server that a client may end (pactl exit)
#   sound-server.sh --owner PID start ...  stopped and its folder removed once process PID ends
#
# start ends with DIR/status holding "ok" or the reason the server could not start, and
# DIR/pulse-address holding its address; stop leaves "stopped" in DIR/status.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound-devices.sh"

readonly SERVER_KIND="sound server"
readonly PULSE_PROCESS=pulseaudio
pulse_pid_file() { echo "$1/run/pulse/pid"; }

client_env() {
  local dir=$1
  printf 'export HOME=%q\n' "$dir/home"
  printf 'export XDG_RUNTIME_DIR=%q\n' "$dir/run"
  printf 'export PULSE_RUNTIME_PATH=%q\n' "$dir/run/pulse"
  printf 'export PULSE_STATE_PATH=%q\n' "$dir/state"
  printf 'export PULSE_SERVER=%q\n' "unix:$dir/run/native"
  # A desktop session's bus would let the server register itself there; it must not.
  printf 'unset DBUS_SESSION_BUS_ADDRESS\n'
}

stop_server() {
  local dir=$1
  stop_tones "$dir"
  stop_pid_file "$dir/run/pulse/pid" pulseaudio
  [ ! -f "$dir/status" ] || echo stopped >"$dir/status"
}

start_server() {
  local dir=$1 tone=${2:-} tone_b=${3:-}
  DIR=$dir
  stop_server "$dir"
  rm -rf "$dir/run" "$dir/state"
  mkdir -p "$dir/home" "$dir/run/pulse" "$dir/state" || exit 1
  chmod 700 "$dir/run" "$dir/run/pulse"
  STATUS=$dir/status
  echo "starting" >"$STATUS"
  echo "unix:$dir/run/native" >"$dir/pulse-address"

  command -v pulseaudio >/dev/null || refuse "pulseaudio is not installed"
  command -v pactl >/dev/null || refuse "pactl (pulseaudio-utils) is not installed"
  command -v paplay >/dev/null || refuse "paplay (pulseaudio-utils) is not installed"
  command -v parec >/dev/null || refuse "parec (pulseaudio-utils) is not installed"
  local plugin
  plugin=$(find /usr/lib /usr/lib64 -name 'libasound_module_pcm_pulse.so' -print -quit 2>/dev/null)
  [ -n "$plugin" ] || refuse "ALSA's pulse plugin (libasound2-plugins) is not installed"

  # ALSA's default device goes to the server through the client's own HOME.
  cat >"$dir/home/.asoundrc" <<'EOF'
pcm.!default {
  type pulse
  hint.description "Default input through the test sound server"
}
ctl.!default {
  type pulse
}
EOF
  eval "$(client_env "$dir")"

  # The fixture's server is shared by many tests: no client may end it.
  local exit_rule=(--disallow-exit)
  [ "$ALLOW_EXIT" = no ] || exit_rule=()
  # As root the server warns that it is meant for a user session, and runs anyway.
  pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 -n \
    "${exit_rule[@]}" --use-pid-file=yes \
    --log-target="file:$dir/pulseaudio.log" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/run/native" \
    >/dev/null 2>&1 ||
    refuse "pulseaudio failed to start (see $dir/pulseaudio.log)"
  wait_for pactl info ||
    refuse "pulseaudio did not answer within ${DEADLINE_SECONDS}s (see $dir/pulseaudio.log)"
  local problem
  problem=$(add_test_devices "$dir" "$tone" "$tone_b") || refuse "$problem"
  echo ok >"$STATUS"
  echo "sound server running in $dir" >&2
}

server_script_main "$@"
