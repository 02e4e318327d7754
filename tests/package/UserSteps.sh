#!/usr/bin/env bash
# What a user does with the installed package, run as that user (no rights beyond their own) in
# a clean Debian root where it was installed with apt-get: starts the program as the menu entry
# does, moves a slider, closes, starts again and finds the slider where it was left; renders a
# sound of the desktop's; reads the man page; looks the icon up in the theme; validates the
# AppStream metainfo. Each step prints what it showed. Needs Xvfb and xdotool, man-db, appstream
# and sound-theme-freedesktop, which the package test installs into the root.
#   UserSteps.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/private-xvfb.sh"

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}
step() { printf '\nstep: %s\n' "$*"; }
showed() { printf '  showed: %s\n' "$*"; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

entry=/usr/share/applications/vantor-scope.desktop
ini="$HOME/.config/vantor-scope/vantor-scope.INI"

step "read the menu entry's Exec line"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
showed "Exec=$exec_line"
# One absolute path with nothing quoted, as the install writes it for /usr.
[ "$exec_line" = /usr/bin/vantor-scope ] || fail "the menu entry starts '$exec_line'"
[ ! -e "$ini" ] || fail "$ini is there before the first start"

vs_start_xvfb "$work" 1024x768x24 || fail "no X server"

# Starts the program by the Exec line, waits for its window, hands it the keys given, then
# leaves it through File > Exit.
run_program() {
  VANTOR_SCOPE_AUDIO=sim QT_QPA_PLATFORM=xcb "$exec_line" >"$work/program.log" 2>&1 &
  program_pid=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantor Scope - ' | head -n 1) ||
    fail "no window: $(cat "$work/program.log")"
  showed "window '$(xdotool getwindowname "$window")'"
  xdotool windowfocus --sync "$window"
  if [ $# -gt 0 ]; then
    sleep 0.5
    xdotool key --delay 100 "$@"
    showed "keys $*"
  fi
  vs_exit_through_menu "$program_pid" || fail "the program did not end through File > Exit"
  wait "$program_pid" || fail "the program ended with $?: $(cat "$work/program.log")"
  program_pid=
  showed "closed through File > Exit"
}

# Keys of the INI file, on one line.
ini_keys() { tr -d '\r' <"$ini" | tr '\n' ' '; }

step "start $exec_line, move the X-time slider to its end (Tab, Tab, End), close"
# The focus starts on the first check box; two tabs further is the X-time slider.
run_program Tab Tab End
[ -f "$ini" ] || fail "no INI file at $ini; beside the program: $(ls /usr/bin/vantor-scope*)"
showed "$ini: $(ini_keys)"
showed "its folder: $(stat -c '%A %U' "$(dirname "$ini")")"
[ "$(ini_keys)" = "[Scales] AX=7 AY=1 FX=1 FY=1 " ] || fail "the slider was not stored"
[ ! -e /usr/bin/vantor-scope.INI ] || fail "an INI file beside the program"

step "start again and close without touching anything"
run_program
showed "$ini: $(ini_keys)"
# Loaded at 7 and saved again as it was: had the start not found the slider at 7, the close
# would have stored 1.
[ "$(ini_keys)" = "[Scales] AX=7 AY=1 FX=1 FY=1 " ] || fail "the slider was not where it was"

step "render a sound of the desktop's with vantor-scope-render"
sound=/usr/share/sounds/freedesktop/stereo/bell.oga
vantor-scope-render "$sound" "$work/bell.png" >"$work/render.log" 2>&1 ||
  fail "the render failed: $(cat "$work/render.log")"
header=$(od -A n -t x1 -N 24 "$work/bell.png" | tr -d ' \n')
[ "${header:0:16}" = 89504e470d0a1a0a ] || fail "no PNG file: $header"
showed "a PNG of $((16#${header:32:8})) x $((16#${header:40:8})) pixels from $sound"

step "man vantor-scope"
page=$(LC_ALL=C MANWIDTH=80 man vantor-scope 2>&1) || fail "man failed: $page"
# The line as man justifies it, with its blanks widened.
name=$(grep -m 1 -E 'vantor-scope +- +two-channel' <<<"$page") || fail "no NAME line: $page"
showed "$(tr -s ' ' <<<"$name" | sed 's/^ //')"
grep -q 'vantor-scope/vantor-scope.INI' <<<"$page" || fail "the page does not say where the scales go"
showed "FILES names $(grep -m 1 -o '[^ ]*vantor-scope/vantor-scope.INI' <<<"$page")"

step "look the icon up in the hicolor theme"
icon=$(sed -n 's/^Icon=//p' "$entry")
theme=/usr/share/icons/hicolor
directories=$(sed -n 's/^Directories=//p' "$theme/index.theme" | tr ',' ' ')
found=()
for size in 16 22 24 32 48 64 128 256 scalable; do
  folder=${size}x${size}/apps
  [ "$size" = scalable ] && folder=scalable/apps
  file=$(ls "$theme/$folder/$icon".* 2>/dev/null | head -n 1)
  [ -n "$file" ] || fail "no $icon in $theme/$folder"
  [[ " $directories " == *" $folder "* ]] || fail "$folder is no folder of the theme"
  found+=("${file#"$theme"/}")
done
showed "Icon=$icon: ${found[*]}"

step "appstreamcli validate on the installed metainfo"
metainfo=/usr/share/metainfo/org.vantorscope.vantor_scope.metainfo.xml
said=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "$said"
showed "$(tr '\n' ' ' <<<"$said")"

printf '\nall user steps passed\n'
