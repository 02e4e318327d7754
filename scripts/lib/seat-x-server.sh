#!/usr/bin/env bash
# The X server under a test compositor or window manager, which takes the tests' input
# (xdotool). Sourced by the compositors' scripts, which define refuse (ends a start that failed)
# and wait_for (sound-devices.sh).

# start_x_server DIR: Xvfb at 1024 x 768, writing its pid to DIR/xvfb.pid and its display to
# DIR/display and XVFB_DISPLAY. Xvfb picks a free display and names it, so that parallel runs
# do not collide.
start_x_server() {
  local dir=$1
  command -v Xvfb >/dev/null || refuse "Xvfb is not installed"
  command -v xdotool >/dev/null || refuse "xdotool is not installed"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" </dev/null \
    >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  wait_for test -s "$dir/display" || refuse "Xvfb named no display (see $dir/xvfb.log)"
  XVFB_DISPLAY=:$(tr -dc '0-9' <"$dir/display")
  echo "$XVFB_DISPLAY" >"$dir/display"
}
