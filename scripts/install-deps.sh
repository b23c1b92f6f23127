#!/usr/bin/env bash
# Debian packages the engine builds against and the fonts it draws text with;
# with no argument also what the tests, benchmarks and fuzz targets need.
# Safe to run again.
#   bash scripts/install-deps.sh [play]
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev libopenal-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfluidsynth-dev timgm6mb-soundfont libenet-dev fonts-liberation
  ccache)                # rebuilds of unchanged sources come from the cache
if [ "${1:-}" != play ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth              # the virtual X server the window tests run under
    clang libclang-rt-dev)  # clang and its libFuzzer runtime build the fuzz targets
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
