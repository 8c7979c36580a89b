#!/usr/bin/env bash
# Installs what the application needs, builds it and starts it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"

if [[ -z ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]]; then
  echo "No display: start ./run.sh from a desktop session." >&2
  exit 1
fi

./scripts/install-deps.sh --app

# The application and vantrel-run, optimised, into build/ (the app preset: no tests or benchmarks, whose
# packages are not installed for the application alone). A warning of a compiler never stops this build;
# ./test.sh builds the same with warnings as errors. Configured each time, so that a tree made by an
# earlier version of this script takes today's settings.
cmake --preset app >/dev/null
cmake --build --preset app --parallel "$(nproc)"

# The automation works on X11 only; under Wayland the application runs on XWayland.
if [[ -z ${DISPLAY-} ]]; then
  echo "No X display (XWayland) in this Wayland session: the application needs one." >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb
exec build/orvo-vantrel "$@"
