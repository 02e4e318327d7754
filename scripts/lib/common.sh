#!/usr/bin/env bash
# Shared helpers for the project's scripts: package installation and the build.

VS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian packages the program needs to build and run.
VS_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins
  libasound2-dev libasound2-plugins alsa-utils libpulse-dev
  libsndfile1-dev libsoxr-dev zlib1g-dev libjpeg62-turbo-dev
  # The MPEG decoder under the sound file library, which the file device tells to keep quiet.
  libmpg123-dev
  fonts-dejavu-core
  fp-utils
  # The desktop's opener and its MIME queries, which "Help Contents" uses.
  xdg-utils
  # Draws the installed icons from their SVG at build time.
  librsvg2-bin
  # Qt's native Wayland platform, which Wayland sessions pick.
  qt6-wayland
  # The plots' own Wayland layers: the client library, and Qt's native interface for the
  # window's Wayland surface.
  libwayland-dev qt6-base-private-dev
  # The main window's X11 background, set through the X server's own library.
  libxcb1-dev
)

# Extra packages for the tests and benchmarks: real sound servers (PipeWire with its own
# session bus beside PulseAudio), an X server, the test frameworks, FFTW as the benchmark's
# reference and clang for the fuzzers. pulseaudio comes after the PipeWire packages, so that
# nothing resolving them can take it away, and pipewire-alsa stays out: it would hand ALSA's
# default device to PipeWire for every other test.
VS_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  pipewire pipewire-pulse wireplumber dbus-daemon
  pulseaudio pulseaudio-utils
  xvfb xauth xdotool x11-utils imagemagick xclip
  # A real compositor for the native Wayland tests, and KDE's on Wayland (with its usual title
  # bars) and on X11.
  weston kwin-wayland kwin-x11 kwin-style-breeze
  clang libclang-rt-dev valgrind
  # The small file systems that the INI tests mount and fill up.
  e2fsprogs mount
  # The checkers distributions run on an installed menu entry, metainfo and man pages.
  desktop-file-utils appstream man-db
  # GLib's gio, which starts an installed menu entry as the desktops' menus built on it do.
  libglib2.0-bin
  # The README's video recipes, which its test runs as a reader would.
  ffmpeg
  # Long recordings made by the tests, as a user's own tools make them, and short sounds as
  # the desktop ships them.
  sox sound-theme-freedesktop
)

# The Debian package's own tools: the build (what debian/control asks for comes through
# apt-get build-dep), lintian, and debootstrap for the clean roots the package test installs it
# into.
VS_PACKAGE_PACKAGES=(dpkg-dev debhelper lintian debootstrap)

# The Debian release this runs on, by its code name (bookworm, trixie).
vs_debian_suite() {
  (. /etc/os-release && printf '%s\n' "${VERSION_CODENAME:-unknown}")
}

vs_log() { printf '[vantor-scope] %s\n' "$*" >&2; }

# Installs whichever of the given Debian packages are missing.
vs_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  vs_log "installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { vs_log "need root or sudo to install packages"; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The tests start both sound servers. Resolving the PipeWire packages together with others has
# been seen to remove pulseaudio, so it is made sure of once more on its own, afterwards.
vs_ensure_sound_servers() {
  vs_ensure_packages pulseaudio pulseaudio-utils || return 1
  local program
  for program in pulseaudio pipewire pipewire-pulse wireplumber dbus-daemon; do
    command -v "$program" >/dev/null || { vs_log "missing sound server program: $program"; return 1; }
  done
}

# Copies the tree's files as a clone would hold them, with the edits not yet committed, from
# SOURCE into the folder DEST; from a tree that is no git checkout of its own (an unpacked source
# archive, a copy in a Debian root or in a checkout's build folder), its files without the build
# folders.
vs_copy_tree() {
  local source=$1 dest=$2
  (
    cd "$source"
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
      git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -
    else
      tar --exclude=./build --exclude='./build-*' --exclude=./debian/build \
        --exclude=./debian/.debhelper --exclude=./debian/vantor-scope -cf - .
    fi
  ) | tar -C "$dest" -xf -
}

# Configures and builds into the given directory; extra arguments go to cmake.
vs_build() {
  local dir=$1
  shift
  cmake -S "$VS_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
