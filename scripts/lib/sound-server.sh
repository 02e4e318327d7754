#!/usr/bin/env bash
# A private PulseAudio server for the tests that record real audio: a null sink whose monitor
# is the default source, reached by ALSA through the pulse plugin, and optionally a test tone
# played into the sink without a gap. Everything lives in one directory, the machine's own
# sound and ALSA configuration are left alone, and it works as root as well.
#
#   sound-server.sh start DIR [TONE.wav]   start the server in DIR, play TONE.wav in a loop
#   sound-server.sh fixture DIR [TONE.wav] the same, but a server that cannot start is no
#                                          failure: the tests read why and skip
#   sound-server.sh stop DIR               stop the tone and the server
#   sound-server.sh env DIR                print the environment a client needs (for eval)
#
# start ends with DIR/status holding "ok" or the reason the server could not start; stop
# leaves "stopped" there.
set -uo pipefail

readonly SINK=vscope_tone
readonly DEADLINE_SECONDS=30

die_usage() {
  echo "usage: $0 start DIR [TONE.wav] | stop DIR | env DIR" >&2
  exit 2
}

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

# Polls `command` until it succeeds or the deadline passes.
wait_for() {
  local end=$((SECONDS + DEADLINE_SECONDS))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# The process id in `file` if that process still runs the program `name`; a stale file
# from an earlier boot must never lead to another program being stopped.
live_pid() {
  local file=$1 name=$2 pid
  [ -f "$file" ] || return 1
  pid=$(tr -dc '0-9' <"$file")
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] || return 1
  echo "$pid"
}

stop_server() {
  local dir=$1 pid
  if pid=$(live_pid "$dir/tone.pid" bash); then
    # The tone runs in its own process group: the loop, the file reader and paplay.
    kill -TERM -- "-$pid" 2>/dev/null || true
  fi
  rm -f "$dir/tone.pid"
  if pid=$(live_pid "$dir/run/pulse/pid" pulseaudio); then
    kill -TERM "$pid" 2>/dev/null || true
    local end=$((SECONDS + DEADLINE_SECONDS))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < end)); do
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  [ ! -f "$dir/status" ] || echo stopped >"$dir/status"
}

refuse() {
  stop_server "$DIR"
  echo "$1" >"$STATUS"
  echo "sound server not started: $1" >&2
  exit "$REFUSAL_STATUS"
}

start_server() {
  local dir=$1 tone=${2:-}
  DIR=$dir
  stop_server "$dir"
  rm -rf "$dir/run" "$dir/state"
  mkdir -p "$dir/home" "$dir/run/pulse" "$dir/state" || exit 1
  chmod 700 "$dir/run" "$dir/run/pulse"
  STATUS=$dir/status
  echo "starting" >"$STATUS"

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

  # As root the server warns that it is meant for a user session, and runs anyway.
  pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 -n \
    --disallow-exit --use-pid-file=yes \
    --log-target="file:$dir/pulseaudio.log" \
    --load="module-null-sink sink_name=$SINK rate=44100 channels=2" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/run/native" \
    >/dev/null 2>&1 ||
    refuse "pulseaudio failed to start (see $dir/pulseaudio.log)"
  wait_for pactl info ||
    refuse "pulseaudio did not answer within ${DEADLINE_SECONDS}s (see $dir/pulseaudio.log)"
  pactl set-default-sink "$SINK" && pactl set-default-source "$SINK.monitor" ||
    refuse "could not make $SINK.monitor the default source"

  if [ -n "$tone" ]; then
    [ -f "$tone" ] || refuse "no tone file $tone"
    # One endless raw stream (the file's 44-byte header left off), so the tone has no gap
    # where a new player would start. A short latency keeps the null sink working in small
    # blocks, so its monitor delivers steadily from the first moment of a recording, yet
    # leaves the player enough room not to stumble on a loaded machine.
    setsid bash -c 'while :; do tail -c +45 "$1" || exit; done |
      exec paplay --raw --format=s16le --rate=44100 --channels=2 --latency-msec=60 \
        --device="$2"' \
      tone "$tone" "$SINK" >/dev/null 2>&1 </dev/null &
    echo $! >"$dir/tone.pid"
    wait_for sh -c "pactl list short sink-inputs | grep -q ." ||
      refuse "the tone did not start playing within ${DEADLINE_SECONDS}s"
    # A fresh server's first recording stream takes a while to start flowing; take that
    # first stream here (100 ms of audio), so that the tests see a server in its steady state.
    timeout "$DEADLINE_SECONDS" sh -c \
      "parec --raw --format=s16le --rate=44100 --channels=2 --device=$SINK.monitor |
        head -c 17640 >/dev/null" ||
      refuse "the tone could not be recorded within ${DEADLINE_SECONDS}s"
  fi
  echo ok >"$STATUS"
  echo "sound server running in $dir" >&2
}

[ $# -ge 2 ] || die_usage
REFUSAL_STATUS=1
case $1 in
  start) start_server "$2" "${3:-}" ;;
  fixture)
    REFUSAL_STATUS=0
    start_server "$2" "${3:-}"
    ;;
  stop) stop_server "$2" ;;
  env) client_env "$2" ;;
  *) die_usage ;;
esac
