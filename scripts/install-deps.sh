#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quilmare
# need, skipping those already present. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libdbus-1-dev
  libbrotli-dev nlohmann-json3-dev libx11-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xauth x11-utils webkit2gtk-driver python3 procps hyperfine time
)
# The page scripts are checked with node; the machine image may already carry
# a newer node than Debian's, which serves as well.
command -v node >/dev/null 2>&1 || packages+=(nodejs)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
