#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3 ccache
  directx-headers-dev nlohmann-json3-dev
  libspng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools edid-decode imagemagick
  clang clang-format clang-tidy libclang-rt-14-dev zlib1g-dev libisal-dev
  libsdl2-dev libcairo2-dev xvfb
)
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
