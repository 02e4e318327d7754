#!/usr/bin/env bash
# Installs the built program into a prefix of its own and checks what lands there: the
# program, its help file and help pages in the prefix's share/vantor-scope, the icon drawn by the build and the desktop
# entry. Then runs the installed program on a private X server, leaves it through File > Exit and
# checks that it kept its slider positions in the INI file beside itself. Last, uninstalls it.
#
#   InstallAndRunCheck.sh <build folder> <source folder> <scratch folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/private-xvfb.sh"

build=$1
source=$2
work=$3
prefix="$work/prefix"

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

program="$prefix/bin/vantor-scope"
[ -x "$program" ] || fail "no program at $program"
[ "$(head -c 4 "$prefix/share/vantor-scope/vantor-scope.chm" 2>/dev/null)" = ITSF ] ||
  fail "no help file in the prefix's data folder"
cmp -s "$prefix/share/vantor-scope/vantor-scope-help/index.html" "$source/data/help/index.html" ||
  fail "no help pages in the prefix's data folder"
icon="$prefix/share/icons/hicolor/32x32/apps/vantor-scope.png"
cmp -s "$icon" "$build/icons/32x32/vantor-scope.png" || fail "the icon is not at $icon"
entry="$prefix/share/applications/vantor-scope.desktop"
[ -f "$entry" ] || fail "the desktop entry is not at $entry"
# The entry starts the program by its installed path (the scratch folder's path holds nothing the
# entry would have to quote) and shows the icon by the name it was installed under.
grep -qxF "Exec=$program" "$entry" || fail "the desktop entry starts another program"
grep -qx 'Icon=vantor-scope' "$entry" || fail "the desktop entry names another icon"
[ ! -e "$prefix/bin/vantor-scope.INI" ] || fail "an INI file was installed"

command -v xdotool >/dev/null || fail "xdotool is missing (Debian xdotool)"
vs_start_xvfb "$work" 1024x768x24 || fail "no private X server"

QT_QPA_PLATFORM=xcb VANTOR_SCOPE_AUDIO=sim "$program" >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantor Scope - ' | head -n 1) ||
  fail "the installed program showed no window: $(cat "$work/program.log")"

xdotool windowfocus --sync "$window"
vs_exit_through_menu "$program_pid" || fail "the program did not end through File > Exit"
wait "$program_pid" || fail "the program ended with $?: $(cat "$work/program.log")"
program_pid=

printf '[Scales]\r\nAX=1\r\nAY=1\r\nFX=1\r\nFY=1\r\n' >"$work/expected.INI"
cmp -s "$prefix/bin/vantor-scope.INI" "$work/expected.INI" ||
  fail "no INI file with the four positions beside the installed program"

# Uninstalled, nothing is left but the INI file, the user's own, in the folders that hold it.
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  fail "the uninstall failed: $(cat "$work/uninstall.log")"
left=$(cd "$work" && find prefix | sort | tr '\n' ' ')
[ "$left" = "prefix prefix/bin prefix/bin/vantor-scope.INI " ] ||
  fail "the uninstall left $left"
echo "installed and ran: $prefix"
