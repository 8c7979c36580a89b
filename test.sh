#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${VANTREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

# The core never depends on the application's toolkit.
if grep -rn '#include <Q' VantrelCore/ >/dev/null 2>&1; then
  echo "VantrelCore/ includes a Qt header" >&2
  exit 1
fi

cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
