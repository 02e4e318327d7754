#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, no window manager) through Qt's X11 platform.
#
#   OnPrivateXServer.sh <Xft.dpi, or - for none> <command> [<argument> ...]
#
# A desktop scaled to 150 % or 200 % tells its programs so by Xft.dpi alone (144 or 192) in the
# server's resources, with no Qt variable; those are set here as xrdb would set them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../support/private-xvfb.sh"

dpi=$1
shift

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A screen large enough for the window at 200 %. No reset when a client leaves, which would drop
# the resources again.
vs_start_xvfb "$work" 2560x1600x24 -noreset

if [ "$dpi" != - ]; then
  command -v xprop >/dev/null || { echo "xprop is missing (Debian x11-utils)" >&2; exit 1; }
  xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
fi

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
