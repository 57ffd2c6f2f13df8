#!/usr/bin/env bash
# Fetches Mesa's software Vulkan driver (lavapipe) from Debian's bookworm-backports suite into a folder
# of its own, nothing installed system-wide: bookworm's own lavapipe lacks the descriptor indexing
# Wine's Direct3D 12 needs to sample through descriptor tables. It runs on bookworm's LLVM, libdrm and
# Vulkan loader (the system's mesa-vulkan-drivers brings them).
#   fetch-lavapipe.sh [folder, default build/lavapipe]
# Writes <folder>/lvp_icd.json, an ICD file with an absolute library path, for VK_ICD_FILENAMES. Does
# nothing when that file is there; every network step has a time limit.
set -euo pipefail
cd "$(dirname "$0")/.."
dest="$(realpath -m "${1:-build/lavapipe}")"
icd="$dest/lvp_icd.json"
[ -f "$icd" ] && exit 0
fail() {
  echo "fetch-lavapipe: $1; the render check needs Mesa's lavapipe from bookworm-backports" \
    "(deb.debian.org must be reachable)" >&2
  exit 1
}
apt="$dest/apt"
rm -rf "$dest"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-backports main" \
  >"$apt/sources.list"
# A private source list, package lists and cache: the system's apt state is only read.
options=(-qq -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User="$(id -un)" -o Acquire::Retries=2 -o Acquire::http::Timeout=30)
echo "Fetching Mesa's lavapipe from bookworm-backports into $dest"
timeout 300 apt-get "${options[@]}" update || fail "reading bookworm-backports' package list failed or took over 300 s"
(cd "$apt" && timeout 300 apt-get "${options[@]}" download mesa-vulkan-drivers/bookworm-backports) ||
  fail "downloading mesa-vulkan-drivers failed or took over 300 s"
dpkg -x "$apt"/mesa-vulkan-drivers_*.deb "$dest/root"
library="$(find "$dest/root" -name libvulkan_lvp.so | head -n 1)"
json="$(find "$dest/root" -name 'lvp_icd*.json' | head -n 1)"
[ -n "$library" ] && [ -n "$json" ] || fail "the package holds no lavapipe"
sed -E "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$library\"|" "$json" >"$icd.new"
mv "$icd.new" "$icd"
rm -rf "$apt"
