#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test (headless: Qt's offscreen platform);
# then builds the suite again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)")
bash scripts/test-sanitizers.sh
