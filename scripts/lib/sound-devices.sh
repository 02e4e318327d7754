#!/usr/bin/env bash
# Helpers shared by the private sound servers of the tests (sound-server.sh for PulseAudio,
# pipewire-server.sh for PipeWire): waiting with a deadline, telling our own processes from
# strangers, the test devices that both servers get through their pulse protocol, and the
# scripts' common command line.
#
# The test devices: two null sinks with descriptions, "vscope_tone" (its monitor the default
# source) and "vscope_tone_b", each playing its own tone in a loop when given one, and one
# input that is no monitor ("vscope_input", a remap of the second monitor).

readonly SINK=vscope_tone
readonly SINK_B=vscope_tone_b
readonly INPUT=vscope_input
readonly DEADLINE_SECONDS=30
# The descriptions the servers show. The second one's monitor is longer than a device name may
# be, and its cut at 31 bytes falls inside the two bytes of the "ö".
readonly SINK_DESCRIPTION="Scope Tone A"
readonly SINK_B_DESCRIPTION="Scope Tone B — Zwölf"
readonly INPUT_DESCRIPTION="Scope Test Input"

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

# True while the process runs (a zombie waiting for its parent counts as ended).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Sends `signal` to the process named in `file` if it is still ours.
signal_pid_file() {
  local signal=$1 file=$2 name=$3 pid
  pid=$(live_pid "$file" "$name") && kill "-$signal" "$pid"
}

# Stops the process named in `file` if it is still ours: TERM, then KILL after the deadline.
stop_pid_file() {
  local file=$1 name=$2 pid
  if pid=$(live_pid "$file" "$name"); then
    # A process stopped by "freeze" must run again to act on the TERM.
    kill -TERM "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
    local end=$((SECONDS + DEADLINE_SECONDS))
    while running "$pid" && ((SECONDS < end)); do
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

# Stops the tone players that play_tone started in `dir`.
stop_tones() {
  local dir=$1 file pid
  for file in "$dir"/tone*.pid; do
    [ -f "$file" ] || continue
    if pid=$(live_pid "$file" bash); then
      # Each tone runs in its own process group: the loop, the file reader and paplay.
      kill -TERM -- "-$pid" 2>/dev/null || true
    fi
    rm -f "$file"
  done
}

# Plays `tone` into `sink` without a gap, until stop_tones; its pid goes to `pidfile`.
play_tone() {
  local tone=$1 sink=$2 pidfile=$3
  # One endless raw stream (the file's 44-byte header left off), so the tone has no gap
  # where a new player would start. A short latency keeps the null sink working in small
  # blocks, so its monitor delivers steadily from the first moment of a recording, yet
  # leaves the player enough room not to stumble on a loaded machine.
  setsid bash -c 'while :; do tail -c +45 "$1" || exit; done |
    exec paplay --raw --format=s16le --rate=44100 --channels=2 --latency-msec=60 \
      --device="$2"' \
    tone "$tone" "$sink" >/dev/null 2>&1 </dev/null &
  echo $! >"$pidfile"
}

# True once `count` streams play into the server.
streams_playing() {
  [ "$(pactl list short sink-inputs | wc -l)" -ge "$1" ]
}

# A fresh server's first recording stream from a monitor takes a while to start flowing;
# taking 100 ms of it here lets the tests see the server in its steady state.
first_recording() {
  timeout "$DEADLINE_SECONDS" sh -c \
    "parec --raw --format=s16le --rate=44100 --channels=2 --device=$1 2>/dev/null |
      head -c 17640 >/dev/null"
}

# Sets up the test devices on the running server the environment points pactl at; plays
# `tone_a` and `tone_b` when given. Prints the reason and returns 1 when something fails.
add_test_devices() {
  local dir=$1 tone_a=${2:-} tone_b=${3:-}
  pactl load-module module-null-sink sink_name=$SINK rate=44100 channels=2 \
    "sink_properties='device.description=\"$SINK_DESCRIPTION\"'" >/dev/null &&
    pactl load-module module-null-sink sink_name=$SINK_B rate=44100 channels=2 \
      "sink_properties='device.description=\"$SINK_B_DESCRIPTION\"'" >/dev/null &&
    pactl load-module module-remap-source source_name=$INPUT master=$SINK_B.monitor \
      "source_properties='device.description=\"$INPUT_DESCRIPTION\"'" >/dev/null ||
    { echo "could not create the test devices"; return 1; }
  wait_for sh -c "pactl list short sources | grep -q '$INPUT'" ||
    { echo "the test devices did not appear within ${DEADLINE_SECONDS}s"; return 1; }
  pactl set-default-sink "$SINK" && pactl set-default-source "$SINK.monitor" ||
    { echo "could not make $SINK.monitor the default source"; return 1; }
  [ -n "$tone_a" ] || return 0
  local tone
  for tone in "$tone_a" "$tone_b"; do
    [ -f "$tone" ] || { echo "no tone file $tone"; return 1; }
  done
  play_tone "$tone_a" "$SINK" "$dir/tone.pid"
  play_tone "$tone_b" "$SINK_B" "$dir/tone_b.pid"
  wait_for streams_playing 2 ||
    { echo "the tones did not start playing within ${DEADLINE_SECONDS}s"; return 1; }
  first_recording "$SINK.monitor" && first_recording "$SINK_B.monitor" ||
    { echo "the tones could not be recorded within ${DEADLINE_SECONDS}s"; return 1; }
}

# The command line shared by the server scripts. A script defines start_server DIR [TONES],
# stop_server DIR, client_env DIR, SERVER_KIND, and PULSE_PROCESS with pulse_pid_file DIR for
# the process that speaks the pulse protocol, then hands its arguments here.
server_script_main() {
  ALLOW_EXIT=no
  local owner=
  while [ $# -gt 0 ]; do
    case $1 in
      --allow-exit) ALLOW_EXIT=yes ;;
      --owner)
        [ $# -ge 2 ] || die_usage
        owner=$2
        shift
        ;;
      *) break ;;
    esac
    shift
  done
  [ $# -ge 2 ] || die_usage
  REFUSAL_STATUS=1
  case $1 in
    start)
      start_server "$2" "${3:-}" "${4:-}"
      [ -z "$owner" ] || watch_owner "$2" "$owner"
      ;;
    fixture)
      REFUSAL_STATUS=0
      start_server "$2" "${3:-}" "${4:-}"
      ;;
    stop) stop_server "$2" ;;
    env) client_env "$2" ;;
    freeze) signal_pid_file STOP "$(pulse_pid_file "$2")" "$PULSE_PROCESS" ;;
    thaw) signal_pid_file CONT "$(pulse_pid_file "$2")" "$PULSE_PROCESS" ;;
    terminate) signal_pid_file TERM "$(pulse_pid_file "$2")" "$PULSE_PROCESS" ;;
    kill) signal_pid_file KILL "$(pulse_pid_file "$2")" "$PULSE_PROCESS" ;;
    stop-tones) stop_tones "$2" ;;
    *) die_usage ;;
  esac
}

# Stops the server and removes `dir` once the process `owner` has ended, however it ended: a
# test that crashed, or that a sanitizer halted, runs no destructor of its own. The folder names
# its owner, so that a folder of the same name made later for another is left alone.
watch_owner() {
  local dir=$1 owner=$2
  echo "$owner" >"$dir/owner"
  (
    while running "$owner" && [ -d "$dir" ]; do
      sleep 1
    done
    if [ "$(cat "$dir/owner" 2>/dev/null)" = "$owner" ]; then
      stop_server "$dir"
      rm -rf -- "$dir"
    fi
  ) </dev/null >/dev/null 2>&1 &
}

die_usage() {
  echo "usage: $0 [--allow-exit] [--owner PID] start|fixture DIR [TONE.wav TONE_B.wav] |" \
    "stop|env|freeze|thaw|terminate|kill|stop-tones DIR" >&2
  exit 2
}

# Ends a start that failed: everything started is stopped, the reason goes to the status file,
# and the exit status is 0 for a fixture, whose tests read the reason and skip.
refuse() {
  stop_server "$DIR"
  echo "$1" >"$STATUS"
  echo "$SERVER_KIND not started: $1" >&2
  exit "$REFUSAL_STATUS"
}
