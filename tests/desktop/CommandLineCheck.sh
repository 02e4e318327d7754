#!/usr/bin/env bash
# Each program answers --help and --version on its standard output and exits 0, without a
# display; the version is the project's, and its man page carries the same version and
# describes every option its --help lists.
#   CommandLineCheck.sh <version> <man page folder> <program>...
set -euo pipefail

version=$1
man_folder=$2
shift 2

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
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
  done
  [ "$(cat "$work/--version")" = "$name $version" ] ||
    fail "$name --version says '$(cat "$work/--version")', not '$name $version'"

  page="$man_folder/$name.1"
  [ -f "$page" ] || fail "no man page $page"
  grep -q "^\.TH .* \"Vantor Scope $version\"" "$page" ||
    fail "$page does not carry the version $version in its .TH line"
  # Each option heads a tagged paragraph (.TP) of its own, as roff writes it: each '-' escaped.
  awk 'previous == ".TP" { print } { previous = $0 }' "$page" >"$work/tags"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/--help" | sort -u); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -qE -- "^\.(B|BI|BR) $escaped( |$)" "$work/tags" ||
      fail "$page does not describe $option"
  done
  echo "$name: --help, --version and its man page agree"
done
