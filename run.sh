#!/usr/bin/env bash
# Installs what the application needs, builds it and starts it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"

if [[ -z ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]]; then
  echo "No display: start ./run.sh from a desktop session." >&2
  exit 1
fi

./scripts/install-deps.sh --app

# The folder ./test.sh uses. A folder made here leaves the tests and benchmarks out (their packages
# are not installed for the application alone); ./test.sh asks for them again.
build_dir=build
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_TESTS=OFF \
    -DVANTREL_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target orvo-vantrel

# The automation works on X11 only; under Wayland the application runs on XWayland.
if [[ -z ${DISPLAY-} ]]; then
  echo "No X display (XWayland) in this Wayland session: the application needs one." >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb
exec "$build_dir/orvo-vantrel" "$@"
