#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${VANTREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

# The core never depends on the application's toolkit, and no layer of it includes a layer above it
# (VantrelCore/Layers.cmake), headers that no source compiles included.
cmake -P scripts/check-layers.cmake

ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$(nproc)"

# Every fuzz target runs each input of its corpus once (fuzz/, build-fuzz/); needs Clang 16, which the
# fuzz group of install-deps.sh installs. fuzz/run.sh runs a longer campaign.
if command -v clang++-16 >/dev/null 2>&1; then
  cmake --preset fuzz
  cmake --build --preset fuzz --parallel "$(nproc)"
  ctest --preset fuzz --parallel "$(nproc)"
fi
