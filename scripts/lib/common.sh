#!/usr/bin/env bash
# Shared helpers for the project's scripts: package installation and the build.

VS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian packages the program needs to build and run.
VS_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins
  libasound2-dev libasound2-plugins alsa-utils
  libsndfile1-dev libsoxr-dev zlib1g-dev libjpeg62-turbo-dev
  fonts-dejavu-core
  fp-utils
  # The desktop's opener and its MIME queries, which "Help Contents" uses.
  xdg-utils
)

# Extra packages for the tests and benchmarks: a real sound server, an X server, the
# test frameworks, FFTW as the benchmark's reference and clang for the fuzzers.
VS_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  pulseaudio pulseaudio-utils
  xvfb xauth xdotool x11-utils imagemagick
  clang libclang-rt-14-dev valgrind
)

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

# Configures and builds into the given directory; extra arguments go to cmake.
vs_build() {
  local dir=$1
  shift
  cmake -S "$VS_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
