#!/usr/bin/env bash
# Installs what is missing, builds the tests (with sanitizers, warnings as errors) and runs them all.
# The exit code is ctest's.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
cmake -S . -B build/test -G Ninja -DLORVANTA_TESTS=ON -DLORVANTA_SANITIZE=ON -DLORVANTA_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/test -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build/test -j"$(nproc)" --output-on-failure --timeout 300
