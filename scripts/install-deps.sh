#!/usr/bin/env bash
# Debian packages the engine builds against, the fonts it draws text with and
# the virtual X server the window tests run under; safe to run again.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev libopenal-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfluidsynth-dev timgm6mb-soundfont libenet-dev fonts-liberation xvfb xauth
  clang libclang-rt-dev  # clang and its libFuzzer runtime build the fuzz targets
  ccache)                # rebuilds of unchanged sources come from the cache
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
