#!/usr/bin/env bash
# Installs what is missing, builds Quilmare and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C build quilmare
exec build/src/app/quilmare
