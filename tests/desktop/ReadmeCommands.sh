#!/usr/bin/env bash
# Runs the commands README.md shows, as written, as a reader on a fresh clone would.
#   ReadmeCommands.sh <source folder> <build folder> <vscope_tone_file> <scratch folder>
#
# The rule:
# - Every line of a ```sh block is a command (a line ending in a backslash goes on in the next;
#   blank lines and lines starting with # are not commands; what follows " #" is a comment).
# - They run in the README's order with bash, from the root of a copy of the tree's files (those
#   git would commit, so a clean clone's), where build/release is the build under test, with an
#   empty HOME and DESTDIR set to a scratch folder, so that an install lands there. Each must
#   succeed. The folder the install puts the programs in comes first on the PATH, as the README
#   asks of its reader.
# - The recordings the examples name as the reader's own (memo.flac, surround.wav, take.flac)
#   are stand-ins of the kind the README describes, written by vscope_tone_file first.
# - The video recipes' ffmpeg is one of the test packages that scripts/test installs, so they run
#   on every machine: a program the recipes need and the machine lacks fails the check.
# - The commands in SKIPPED are not run, for the reason given there. A skip that matches no
#   command of the README fails the check, so that the list stays true.
# - Last, the pictures the README shows must be the ones its commands made.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

source=$1
build=$2
tone_file=$3
work=$4

declare -A SKIPPED=(
  ["scripts/run"]="starts the program and runs until its user closes the window; the install and end-to-end tests start the program"
  ["VANTOR_SCOPE_AUDIO=sim scripts/run"]="starts the program and runs until its user closes the window; the install and end-to-end tests start it on the test signals"
  ["scripts/test"]="runs every test, this one among them"
  ["scripts/test-on trixie"]="runs every test again, on Debian 13 in a root of its own: half an hour and more"
  ["scripts/fuzz [SECONDS]"]="a synopsis; scripts/test runs the fuzz targets on their corpora"
  ["scripts/soak [SECONDS] [PLAN]"]="a synopsis of a long run that drives the program"
  ["scripts/soak --memcheck"]="drives the program under valgrind for 45 s and more: a soak, run on its own"
  ["scripts/capture-cpu"]="a measurement: 30 s beside xoscope, which it installs, on a machine kept quiet for it"
  ["scripts/window-cpu [SECONDS] [ROUNDS]"]="a synopsis of a measurement: three minutes and more of captures on X11 and Wayland by turns, on a machine kept quiet for it"
  ["scripts/build-package"]="builds the Debian package with its tests, which run this one; scripts/package-test builds it, installs it into a clean Debian root, runs it there and purges it"
  ["sudo apt-get install ./build/package/vantor-scope_2.0_*.deb"]="installs into the machine's /usr; scripts/package-test installs the package into a clean Debian root with apt-get"
  ["sudo apt-get purge vantor-scope"]="removes from the machine's /usr; scripts/package-test purges the package in its Debian root and finds nothing of it left"
  ["scripts/package-test [SUITE]"]="a synopsis of the package test, which scripts/test runs on this machine's release after the tests"
  ["cmake --build build/release --target uninstall"]="would remove the install that the README's later commands run; the install test (install_rules) installs and uninstalls"
  ["cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo"]="would configure the build under test for a copy of the tree; scripts/test configured it with this command (and -DVS_WERROR=ON)"
)

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

rm -rf "$work"
tree="$work/tree"
mkdir -p "$tree" "$work/home" "$work/stage"

# The tree's files as a clone would hold them, with the edits not yet committed; from an
# unpacked source archive, its files without the build folders.
vs_copy_tree "$source" "$tree"
[ -f "$tree/README.md" ] || fail "no README.md copied from $source"
mkdir -p "$tree/build"
ln -s "$(cd "$build" && pwd)" "$tree/build/release"

# The commands, one a record, NUL-separated.
commands="$work/commands"
awk '
  /^```sh$/ { inside = 1; next }
  /^```/ { inside = 0; next }
  !inside { next }
  {
    line = $0
    sub(/^[ ]+/, "", line)
    if (pending != "") { line = pending " " line; pending = "" }
    if (line ~ /\\$/) { sub(/[ ]*\\$/, "", line); pending = line; next }
    if (line == "" || line ~ /^#/) next
    sub(/[ ]+#.*$/, "", line)
    printf "%s%c", line, 0
  }' "$tree/README.md" >"$commands"
mapfile -d '' -t all <"$commands"
[ ${#all[@]} -gt 0 ] || fail "found no commands in README.md"

for skip in "${!SKIPPED[@]}"; do
  found=false
  for command in "${all[@]}"; do [ "$command" = "$skip" ] && found=true; done
  $found || fail "the skip list names '$skip', which the README no longer shows"
done

# Stand-ins for the reader's recordings: a phone's 48 kHz mono FLAC, a six-channel recording,
# and a stereo take.
"$tone_file" "$tree/memo.flac" 48000 1 3
"$tone_file" "$tree/surround.wav" 48000 6 2
"$tone_file" "$tree/take.flac" 44100 2 2

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
export HOME="$work/home"
export DESTDIR="$work/stage"
export PATH="$DESTDIR$prefix/bin:$PATH"

ran=0
for command in "${all[@]}"; do
  if [ -n "${SKIPPED[$command]+set}" ]; then
    printf 'skipped: %s\n  (%s)\n' "$command" "${SKIPPED[$command]}"
    continue
  fi
  printf 'running: %s\n' "$command"
  code=0
  (cd "$tree" && timeout 900 bash -euo pipefail -c "$command") >"$work/output" 2>&1 </dev/null ||
    code=$?
  [ "$code" -eq 0 ] || fail "'$command' failed with $code:
$(tail -n 40 "$work/output")"
  ran=$((ran + 1))
done

cmp -s "$tree/docs/render-example.png" "$source/docs/render-example.png" ||
  fail "docs/render-example.png is not the picture the README's commands make"
cmp -s "$tree/docs/render-example-200.png" "$source/docs/render-example-200.png" ||
  fail "docs/render-example-200.png is not the picture the README's commands make"
echo "ran $ran of ${#all[@]} commands of README.md"
