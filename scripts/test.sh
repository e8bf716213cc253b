#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the unit, process and display tests (under Xvfb), then the display-free
# unit tests again built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Ends with a non-zero status on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"$jobs"
# A window larger than 1280 x 800 is centred only on a larger screen; without
# -noreset the server restarts whenever its last client leaves, and refuses
# connections meanwhile.
xvfb-run -a -s '-screen 0 1920x1080x24 -noreset' \
  ctest --test-dir build --output-on-failure --timeout 300 -j1

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILMARE_CORE_ONLY=ON \
  -DQUILMARE_SANITIZE=ON -DQUILMARE_BUILD_BENCH=OFF >/dev/null
ninja -C build-sanitize -j"$jobs" quilmare_unit_tests
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize -L unit --output-on-failure --timeout 300
