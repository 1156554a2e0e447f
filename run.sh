#!/usr/bin/env bash
# Velmora set-up: installs what is missing (Debian 12), builds the game and its
# content, then plays it (no argument) or runs the whole test suite ("test").
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgl-dev libgl1-mesa-dri libpng-dev libjpeg-dev zlib1g-dev
  libogg-dev libvorbis-dev libfreetype-dev libfontconfig-dev fonts-ipaexfont-mincho xvfb
  libgtest-dev clang libclang-rt-14-dev g++-aarch64-linux-gnu qemu-user)

# One dpkg-query for all of them: the installed ones are listed with their
# status, the unknown ones not at all.
declare -A installed=()
while IFS= read -r p; do
  [ -n "$p" ] && installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/ install ok installed$//p')
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)

# Runs one phase of the test command and prints its wall and processor time
# (its own and its children's, user + system): where a slow run spends itself.
phase() {
  local TIMEFORMAT="run.sh: $1: %1R s wall, %1U s user + %1S s system"
  shift
  time "$@"
}

case "${1:-play}" in
  test)
    cmake --preset asan >/dev/null
    phase "sanitizer build" cmake --build build-asan -j "$jobs"
    # Fuzz targets (clang, libFuzzer): corpus plus new inputs, under a minute.
    phase fuzz fuzz/run_fuzz.sh build-fuzz 25
    # The stage's golden state hashes on an optimised build and a 64-bit ARM one
    # (ctest's golden tests check them on this sanitizer build).
    phase "other builds' goldens" tools/sim/check_builds.sh build-asan/game
    cd build-asan
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    phase ctest ctest --output-on-failure -j "$jobs"
    ;;
  play)
    cmake --preset release >/dev/null
    cmake --build build -j "$jobs"
    cd build/game 2>/dev/null || { mkdir -p build/game && cd build/game; }
    exec ../velmora
    ;;
  *)
    echo "usage: ./run.sh [test]" >&2
    exit 2
    ;;
esac
