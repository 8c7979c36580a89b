#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

# Everything but Clang, which only fuzzing campaigns use (fuzz/run.sh).
./scripts/install-deps.sh build test browser desktop

# One tree for every test (build-asan/): the product, the tests, the benchmarks (compiled so they do not
# rot, never run here) and the fuzz targets (with a main that replays their corpora), all with
# AddressSanitizer and UndefinedBehaviorSanitizer at -Og, which compiles in about a third of the time
# of -O2 under the sanitizers. The compiler cache (ccache) serves objects a build of the same sources
# already made, here or in another clone; it is the user's cache, at the size their ccache configuration
# gives it (the tree takes about 0.15 GB of it, well within ccache's default 5 GB).
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"

# The application and vantrel-run as ./run.sh builds them (optimised, no sanitizers), with warnings as
# errors: some warnings come only from the optimiser, and a user's first build is this one.
cmake --preset app-check >/dev/null
cmake --build --preset app-check --parallel "$(nproc)"

# The core never depends on the application's toolkit, and no layer of it includes a layer above it
# (VantrelCore/Layers.cmake), headers that no source compiles included.
cmake -P scripts/check-layers.cmake

# Unit, mail, browser and fuzz-corpus tests; then the tests labelled x11, which need a display, a session
# bus and a keyring, inside a private session that ends with them.
status=0
ctest --preset asan --parallel "$(nproc)" || status=$?
tests/TestSupport/desktop-session.sh ctest --preset asan-x11 || status=$?
exit "$status"
