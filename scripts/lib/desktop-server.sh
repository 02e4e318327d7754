#!/usr/bin/env bash
# The compositors of the desktops people run, for the tests: KDE's (kwin_wayland) and GNOME's
# (mutter) on Wayland, and KDE's window manager (kwin_x11) on X11, each with a runtime folder
# (mode 0700) and a D-Bus session bus of its own; the machine's own session is left alone.
# kwin_wayland runs on its virtual backend (1024 x 768, or at 200 % 2048 x 1536 device pixels
# for kwin-hidpi); mutter (nested) and kwin_x11 run on an Xvfb of their own, so that input sent
# to that X server (xdotool) reaches the clients through them as a user's would.
#
#   desktop-server.sh start KIND DIR [PROGRAM...]
#                                 start compositor KIND (kwin, kwin-hidpi, mutter, kwin-x11) in
#                                 DIR; KWin lets the PROGRAMs take screenshots
#   desktop-server.sh fixture KIND DIR [PROGRAM...]
#                                 the same, but a compositor that cannot start is no failure:
#                                 the tests read why and skip
#   desktop-server.sh stop DIR    stop it
#   desktop-server.sh env DIR     print the environment a client needs (for eval)
#
# start leaves in DIR: status ("ok" or the reason the compositor could not start; "stopped"
# after stop), display (the X server that takes the input, where there is one), platform (Qt's
# platform for the clients: wayland or xcb), screenshots (how the tests read the output back:
# "kwin" through KWin's ScreenShot2 D-Bus interface, "x11" from the X server's root window) and
# colour-tolerance where the output moves the clients' colours.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound-devices.sh"
source "$(dirname "${BASH_SOURCE[0]}")/seat-x-server.sh"

readonly SERVER_KIND="desktop compositor"
readonly SOCKET=wayland-vscope
readonly WIDTH=1024 HEIGHT=768

client_env() {
  local dir=$1
  printf 'export XDG_RUNTIME_DIR=%q\n' "$dir/run"
  printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "unix:path=$dir/run/bus"
  if [ "$(cat "$dir/platform" 2>/dev/null)" = xcb ]; then
    printf 'export DISPLAY=%q\n' "$(cat "$dir/display")"
    printf 'export QT_QPA_PLATFORM=xcb\n'
    printf 'unset WAYLAND_DISPLAY\n'
  else
    printf 'export WAYLAND_DISPLAY=%q\n' "$SOCKET"
    printf 'export QT_QPA_PLATFORM=wayland\n'
    printf 'unset DISPLAY\n'
  fi
}

stop_server() {
  local dir=$1
  stop_pid_file "$dir/compositor.pid" "$(cat "$dir/compositor.name" 2>/dev/null || echo none)"
  stop_pid_file "$dir/xvfb.pid" Xvfb
  stop_pid_file "$dir/dbus.pid" dbus-daemon
  [ ! -f "$dir/status" ] || echo stopped >"$dir/status"
}

# KWin runs only from a program file named kwin_wayland, and the packaged one carries a file
# capability that a container's bounding set may refuse to grant, which fails its exec; a copy
# has none and runs with the caller's rights.
kwin_wayland_copy() {
  local dir=$1
  local packaged
  packaged=$(command -v kwin_wayland) || return 1
  mkdir -p "$dir/bin" && cp "$packaged" "$dir/bin/kwin_wayland" && echo "$dir/bin/kwin_wayland"
}

launch() {
  local dir=$1 name=$2
  shift 2
  echo "$name" >"$dir/compositor.name"
  # In a session of its own, so that nothing of the caller's reaches it.
  setsid "$@" </dev/null >"$dir/compositor.log" 2>&1 &
  echo $! >"$dir/compositor.pid"
}

# KWin's screenshots are for the programs whose menu entry (in the compositor's own data
# folder) names the interface; it finds the entry by the path of the caller's program file.
allow_screenshots() {
  local dir=$1 program
  shift
  mkdir -p "$dir/home/.local/share/applications" || return 1
  for program in "$@"; do
    program=$(realpath "$program") || return 1
    printf '%s\n' '[Desktop Entry]' 'Type=Application' "Name=$(basename "$program")" \
      "Exec=$program" 'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' \
      >"$dir/home/.local/share/applications/vscope-test-$(basename "$program").desktop"
  done
}

start_kwin_wayland() {
  local dir=$1 scale=$2 program
  shift 2
  program=$(kwin_wayland_copy "$dir") || refuse "kwin_wayland is not installed (kwin-wayland)"
  allow_screenshots "$dir" "$@" || refuse "a program to allow screenshots for is missing: $*"
  # Its virtual backend renders with OpenGL (llvmpipe without a GPU), which its screenshot
  # effect needs: on an X server's window (--x11-display) Xvfb's EGL cannot bind pixmaps, KWin
  # falls back to its QPainter scene, and that offers no screenshots. So there is no X server
  # under it, and the tests send their input within the client.
  # Plasma 6 dropped the activities, and their option with them.
  local options=(--no-lockscreen --no-global-shortcuts)
  "$program" --help 2>/dev/null | grep -q -- --no-kactivities && options+=(--no-kactivities)
  launch "$dir" kwin_wayland env -u WAYLAND_DISPLAY "$program" --virtual --socket "$SOCKET" \
    --width "$((WIDTH * scale))" --height "$((HEIGHT * scale))" --scale "$scale" "${options[@]}"
  wait_for test -S "$dir/run/$SOCKET" ||
    refuse "kwin_wayland opened no socket within ${DEADLINE_SECONDS}s (see $dir/compositor.log)"
  wait_for gdbus introspect --session --dest org.kde.KWin --object-path /org/kde/KWin/ScreenShot2 ||
    refuse "KWin offered no ScreenShot2 interface (see $dir/compositor.log)"
  echo wayland >"$dir/platform"
  echo kwin >"$dir/screenshots"
}

start_mutter() {
  local dir=$1
  command -v mutter >/dev/null || refuse "mutter is not installed"
  # Mutter shows its output in a window of the X server only in its nested mode, which the
  # newer releases dropped for a development kit that needs a Wayland session around it.
  mutter --help 2>&1 | grep -q -- '--nested' ||
    refuse "this mutter has no --nested mode to run on an X server"
  # No animations: a window fading or zooming in shows other pixels than its client's. Its
  # settings come from a file of the compositor's own, not from the machine's dconf.
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" || refuse "no room for mutter's settings"
  printf '%s\n' '[org/gnome/desktop/interface]' 'enable-animations=false' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  launch "$dir" mutter env -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" GSETTINGS_BACKEND=keyfile \
    MUTTER_DEBUG_DUMMY_MODE_SPECS="${WIDTH}x${HEIGHT}" \
    mutter --nested --wayland --no-x11 --wayland-display "$SOCKET"
  wait_for test -S "$dir/run/$SOCKET" ||
    refuse "mutter opened no socket within ${DEADLINE_SECONDS}s (see $dir/compositor.log)"
  echo wayland >"$dir/platform"
  echo x11 >"$dir/screenshots"
  # Its nested output (OpenGL on llvmpipe, shown in the X server's window) draws a client's
  # window now with its pixels, now with each channel one lower: a 239 grey shows as 238 in
  # every other look.
  echo 1 >"$dir/colour-tolerance"
}

window_manager_running() {
  xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

start_kwin_x11() {
  local dir=$1
  command -v kwin_x11 >/dev/null || refuse "kwin_x11 is not installed (kwin-x11)"
  command -v xprop >/dev/null || refuse "xprop is not installed (x11-utils)"
  # Without compositing, the window manager's frames and the clients' pixels are the X
  # server's own.
  launch "$dir" kwin_x11 env -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" KWIN_COMPOSE=N \
    kwin_x11 --replace
  # It names itself on the root window once it manages windows, well before its D-Bus services.
  wait_for window_manager_running "$XVFB_DISPLAY" ||
    refuse "kwin_x11 did not take the X server within ${DEADLINE_SECONDS}s (see $dir/compositor.log)"
  echo xcb >"$dir/platform"
  echo x11 >"$dir/screenshots"
}

start_server() {
  local kind=$1 dir=$2
  shift 2
  DIR=$dir
  STATUS=$dir/status
  mkdir -p "$dir" || exit 1
  stop_server "$dir"
  rm -rf "$dir/run" "$dir/home" "$dir/platform" "$dir/screenshots" "$dir/colour-tolerance"
  mkdir -p "$dir/run" "$dir/home" || exit 1
  chmod 700 "$dir/run"
  echo "starting" >"$STATUS"

  command -v dbus-daemon >/dev/null || refuse "dbus-daemon is not installed"
  command -v gdbus >/dev/null || refuse "gdbus is not installed (libglib2.0-bin)"
  find /usr/lib /usr/lib64 -name 'libqwayland-generic.so' -print -quit 2>/dev/null | grep -q . ||
    refuse "Qt's Wayland platform (qt6-wayland) is not installed"
  export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/run/bus
  unset DISPLAY WAYLAND_DISPLAY
  # A session bus that starts no services on demand: KDE's shortcut daemon, which kwin_x11
  # asks for, would crash for want of a screen after a long wait, or outlive the bus.
  printf '%s\n' '<busconfig>' '  <type>session</type>' \
    "  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>" '  <policy context="default">' \
    '    <allow send_destination="*" eavesdrop="true"/>' '    <allow eavesdrop="true"/>' \
    '    <allow own="*"/>' '  </policy>' '</busconfig>' >"$dir/bus.conf"
  dbus-daemon --config-file="$dir/bus.conf" --fork --nopidfile --print-pid=3 3>"$dir/dbus.pid" \
    >/dev/null 2>&1 || refuse "the D-Bus session bus did not start"
  [[ $kind == kwin* && $kind != kwin-x11 ]] || start_x_server "$dir"
  case $kind in
    kwin) start_kwin_wayland "$dir" 1 "$@" ;;
    kwin-hidpi) start_kwin_wayland "$dir" 2 "$@" ;;
    mutter) start_mutter "$dir" ;;
    kwin-x11) start_kwin_x11 "$dir" ;;
    *) refuse "no such compositor: $kind" ;;
  esac
  echo ok >"$STATUS"
  echo "$SERVER_KIND $kind running in $dir" >&2
}

usage() {
  echo "usage: $0 start|fixture KIND DIR [PROGRAM...], or $0 stop|env DIR" >&2
  exit 2
}
REFUSAL_STATUS=1
case ${1:-} in
  start | fixture)
    [ $# -ge 3 ] || usage
    [ "$1" = start ] || REFUSAL_STATUS=0
    shift
    start_server "$@"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    stop_server "$2"
    ;;
  env)
    [ $# -eq 2 ] || usage
    client_env "$2"
    ;;
  *) usage ;;
esac
