#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${VANTREL_BUILD_DIR:-build}
# The tests and benchmarks are asked for by name: ./run.sh may have made the folder without them.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_TESTS=ON \
  -DVANTREL_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$(nproc)"

# The core never depends on the application's toolkit, and no layer of it includes a layer above it
# (VantrelCore/Layers.cmake), headers that no source compiles included.
cmake -P scripts/check-layers.cmake

# Tests labelled x11 need a display, a session bus and a keyring: they run inside a private session
# that ends with them; every other test runs outside it.
status=0
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -LE x11) || status=$?
tests/TestSupport/desktop-session.sh ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -L x11 ||
  status=$?

# Every unit test again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), leaks
# included.
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$(nproc)" || status=$?

# Every fuzz target runs each input of its corpus once (fuzz/, build-fuzz/); needs Clang 16, which the
# fuzz group of install-deps.sh installs. fuzz/run.sh runs a longer campaign.
if command -v clang++-16 >/dev/null 2>&1; then
  cmake --preset fuzz
  cmake --build --preset fuzz --parallel "$(nproc)" --target fuzz_targets
  ctest --preset fuzz --parallel "$(nproc)" || status=$?
fi
exit "$status"
