# Shared by the test scripts that need an X server of their own.

# Starts Xvfb (no window manager) on a display number of its own choosing, so that parallel runs
# do not collide, and exports DISPLAY; xvfb_pid is its process, for the caller to end.
#   vs_start_xvfb <scratch folder> <screen WxHxD> [<more Xvfb arguments> ...]
# Fails with the server's log on stderr when it does not start.
vs_start_xvfb() {
  local work=$1 screen=$2
  shift 2
  command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian xvfb)" >&2; return 1; }
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  local _
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Leaves the program of process `pid` through File > Exit from the keyboard, tried again should
# a key arrive before the menu is open. Fails when the program still runs after ten tries.
#   vs_exit_through_menu <pid>
vs_exit_through_menu() {
  local pid=$1 _
  for _ in $(seq 10); do
    kill -0 "$pid" 2>/dev/null || return 0
    xdotool key alt+f
    sleep 0.5
    xdotool key Return
    sleep 1
  done
  ! kill -0 "$pid" 2>/dev/null
}
