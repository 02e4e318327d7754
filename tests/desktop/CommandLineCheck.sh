#!/usr/bin/env bash
# Each program answers --help and --version on its standard output and exits 0, without a
# display; the version is the project's, and its man page (as the build made it) carries the
# same version with the day it was released and describes every option its --help lists. An answer that cannot be written is a failure with
# one line on stderr, and the program, started where no window can be opened, says so in one
# line and fails rather than aborting.
#   CommandLineCheck.sh <version> <release date> <man page folder> <program>...
# The first program is vantor-scope.
set -euo pipefail

version=$1
date=$2
man_folder=$3
shift 3

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# The error output of the last run holds exactly one line, which starts with the program's name.
expect_one_line() {
  local what=$1 name=$2
  if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q "^$name: ." "$work/err"; then
    fail "$what did not give one line on stderr: '$(cat "$work/err")'"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for program in "$@"; do
  name=${program##*/}
  for option in --help --version; do
    code=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" \
      >"$work/out" 2>"$work/err" </dev/null || code=$?
    [ "$code" -eq 0 ] || fail "$name $option exited with $code: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name $option wrote to stderr: $(cat "$work/err")"
    [ -s "$work/out" ] || fail "$name $option printed nothing"
    cp "$work/out" "$work/$option"

    # A full disk: the answer never arrived, so the exit must say so.
    code=0
    "$program" "$option" >/dev/full 2>"$work/err" </dev/null || code=$?
    [ "$code" -ne 0 ] || fail "$name $option >/dev/full exited with 0"
    expect_one_line "$name $option >/dev/full" "$name"
  done
  code=0
  "$program" -h >"$work/out" 2>"$work/err" </dev/null || code=$?
  if [ "$code" -ne 0 ] || ! cmp -s "$work/out" "$work/--help"; then
    fail "$name -h exited with $code and did not answer as --help does: $(cat "$work/err")"
  fi
  [ "$(cat "$work/--version")" = "$name $version" ] ||
    fail "$name --version says '$(cat "$work/--version")', not '$name $version'"

  page="$man_folder/$name.1"
  [ -f "$page" ] || fail "no man page $page"
  grep -qx "\.TH [A-Z-]* 1 \"$date\" \"Vantor Scope $version\" \"User Commands\"" "$page" ||
    fail "$page does not carry the version $version of $date in its .TH line"
  # Each option heads a tagged paragraph (.TP) of its own, as roff writes it: each '-' escaped.
  awk 'previous == ".TP" { print } { previous = $0 }' "$page" >"$work/tags"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/--help" | sort -u); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -qE -- "^\.(B|BI|BR) $escaped( |$)" "$work/tags" ||
      fail "$page does not describe $option"
  done
  echo "$name: --help, --version and its man page agree"
done

# The program itself where no window can be opened: no display at all, and a display that
# does not answer (a socket path that does not exist).
program=$1
name=${program##*/}
for display in "-u DISPLAY" DISPLAY=/nonexistent/socket; do
  code=0
  # shellcheck disable=SC2086  # each setting is one or two words of env's
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $display VANTOR_SCOPE_AUDIO=none \
    "$program" >"$work/out" 2>"$work/err" </dev/null || code=$?
  [ "$code" -eq 1 ] || fail "$name with env $display exited with $code, not 1: $(cat "$work/err")"
  expect_one_line "$name with env $display" "$name"
done
echo "$name: without a display it fails in one line"
