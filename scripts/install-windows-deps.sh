#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine checks need, and fetches the render
# check's lavapipe; does nothing when all are present. Kept apart from install-deps.sh so `make run`
# and `make test` never pay for them.
set -euo pipefail
packages=(
  cmake ninja-build ccache
  # The MinGW-w64 C++ compiler, posix threads flavour (std::thread and std::mutex), its binutils and
  # the Windows import libraries.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  # The Direct3D 12 declarations and d3dx12.h the tool compiles against on every platform, and the
  # JSON library the driver DLL reads its configuration with.
  directx-headers-dev nlohmann-json3-dev
  # Runs the shader compiler helper at build time and the console checks in CI; DXGI under Wine needs
  # an X display, which xvfb-run provides, an OpenGL driver behind it, and the X extensions Wine's X11
  # driver loads when they are there (recommended by wine, so named here for --no-install-recommends).
  wine wine64 xvfb xauth libgl1 libglx-mesa0 libgl1-mesa-dri
  libxrandr2 libxrender1 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxxf86vm1 libxfixes3
  # Runs the console cases (scripts/console-cases.py).
  python3
  # The render check: Wine's Direct3D 12 runs on Vulkan, here Mesa's software driver (lavapipe), whose
  # newer build scripts/fetch-lavapipe.sh fetches on top of this one's libraries; and the validation
  # layer, on during the check.
  libvulkan1 mesa-vulkan-drivers vulkan-validationlayers
)
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
bash "$(dirname "$0")/fetch-lavapipe.sh"
