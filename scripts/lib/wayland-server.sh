#!/usr/bin/env bash
# A private Wayland compositor for the tests that show the program natively on Wayland: weston's
# headless backend with its CPU renderer, so that the output holds the pixels the clients
# committed, with no seat (nothing ever activates a window) and screenshots allowed for
# weston-screenshooter (--debug). Its runtime folder (mode 0700) and socket live in one
# directory; the machine's own session is left alone.
#
#   wayland-server.sh start DIR     start the compositor in DIR
#   wayland-server.sh fixture DIR   the same, but a compositor that cannot start is no failure:
#                                   the tests read why and skip
#   wayland-server.sh stop DIR      stop it
#   wayland-server.sh start-seat DIR, fixture-seat DIR
#                                   the same with a seat: weston's X11 backend on an Xvfb of
#                                   its own, whose display DIR/display names, so that input
#                                   sent to that X server (xdotool) reaches the clients as a
#                                   user's pointer and keyboard would
#   wayland-server.sh start-hidpi DIR, fixture-hidpi DIR
#                                   the same headless compositor with its output at 200 %
#                                   (--scale=2: 1024 x 768 logical pixels, 2048 x 1536 device)
#   wayland-server.sh env DIR       print the environment a client needs (for eval)
#
# start ends with DIR/status holding "ok" or the reason the compositor could not start; stop
# leaves "stopped" in DIR/status.
set -uo pipefail

# The shared process helpers: waiting with a deadline, telling our own processes from strangers.
source "$(dirname "${BASH_SOURCE[0]}")/sound-devices.sh"
source "$(dirname "${BASH_SOURCE[0]}")/seat-x-server.sh"

readonly SERVER_KIND="Wayland compositor"
readonly SOCKET=wayland-vscope

client_env() {
  local dir=$1
  printf 'export XDG_RUNTIME_DIR=%q\n' "$dir/run"
  printf 'export WAYLAND_DISPLAY=%q\n' "$SOCKET"
  printf 'export QT_QPA_PLATFORM=wayland\n'
}

stop_server() {
  local dir=$1
  stop_pid_file "$dir/weston.pid" weston
  stop_pid_file "$dir/xvfb.pid" Xvfb
  [ ! -f "$dir/status" ] || echo stopped >"$dir/status"
}

start_server() {
  local dir=$1
  DIR=$dir
  STATUS=$dir/status
  stop_server "$dir"
  rm -rf "$dir/run"
  mkdir -p "$dir/run" || exit 1
  chmod 700 "$dir/run"
  echo "starting" >"$STATUS"

  command -v weston >/dev/null || refuse "weston is not installed"
  command -v weston-screenshooter >/dev/null || refuse "weston-screenshooter is not installed"
  local plugin
  plugin=$(find /usr/lib /usr/lib64 -name 'libqwayland-generic.so' -print -quit 2>/dev/null)
  [ -n "$plugin" ] || refuse "Qt's Wayland platform (qt6-wayland) is not installed"

  # No animations: a window fading or zooming in would show other pixels than its client's.
  cat >"$dir/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
background-color=0xff404040
panel-position=none
INI
  local backend=--backend=headless-backend.so
  if [ "$SEAT" = yes ]; then
    start_x_server "$dir"
    backend=--backend=x11-backend.so
  fi
  DISPLAY=${XVFB_DISPLAY:-} XDG_RUNTIME_DIR="$dir/run" weston "$backend" --use-pixman \
    --width=1024 --height=768 --scale="$SCALE" --socket="$SOCKET" --idle-time=0 \
    --config="$dir/weston.ini" \
    --shell=desktop-shell.so --debug --log="$dir/weston.log" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/weston.pid"
  wait_for test -S "$dir/run/$SOCKET" ||
    refuse "weston opened no socket within ${DEADLINE_SECONDS}s (see $dir/weston.log)"
  echo ok >"$STATUS"
  echo "$SERVER_KIND running in $dir" >&2
}

usage() {
  echo "usage: $0 start|fixture|start-seat|fixture-seat|start-hidpi|fixture-hidpi|stop|env DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
REFUSAL_STATUS=1
SEAT=no
SCALE=1
case $1 in
  start-hidpi | fixture-hidpi)
    SCALE=2
    [ "$1" = start-hidpi ] || REFUSAL_STATUS=0
    start_server "$2"
    ;;
  start-seat | fixture-seat)
    SEAT=yes
    [ "$1" = start-seat ] || REFUSAL_STATUS=0
    start_server "$2"
    ;;
  start) start_server "$2" ;;
  fixture)
    REFUSAL_STATUS=0
    start_server "$2"
    ;;
  stop) stop_server "$2" ;;
  env) client_env "$2" ;;
  *) usage ;;
esac
