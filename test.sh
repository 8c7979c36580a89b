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

cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
