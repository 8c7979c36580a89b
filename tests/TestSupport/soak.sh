#!/usr/bin/env bash
# Runs the desktop (x11) tests again and again on a few cores that a CPU burner keeps busy, the way a
# loaded machine runs them, and stops at the first run that fails, printing which test failed and what
# it printed. A tool for finding what only load shows; ./test.sh does not run it.
#
# Usage: tests/TestSupport/soak.sh [-n RUNS] [-c CORES] [-b BUILD] [-R REGEX] [-l LOGS] [-B]
#   -n RUNS   how many runs (default 20)
#   -c CORES  the cores the tests and the burner share, as taskset takes them (default 0,1)
#   -b BUILD  the build folder (default $VANTREL_BUILD_DIR, else build-asan: ./test.sh's, else build-dev)
#   -R REGEX  only the tests whose names match, as ctest -R takes it (default every x11 test)
#   -l LOGS   where the runs' output goes (default BUILD/soak), so two soaks can share one build
#   -B        no burner: the same runs on a quiet machine, to compare
# Each run is one private desktop session (tests/TestSupport/desktop-session.sh) running the tests one
# after the other, as ./test.sh does. The whole output of every run is kept in LOGS/run-N.log.
# Exit status: 0 when every run passed, 1 at the first failing run, 2 for a usage error.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=20
cores=0,1
build=${VANTREL_BUILD_DIR:-build-asan}
if [[ -z ${VANTREL_BUILD_DIR-} && ! -d $build && -d build-dev ]]; then build=build-dev; fi
filter=()
logs=""
burn=1
while getopts "n:c:b:R:l:B" option; do
  case $option in
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    b) build=$OPTARG ;;
    R) filter=(-R "$OPTARG") ;;
    l) logs=$OPTARG ;;
    B) burn=0 ;;
    *)
      sed -n '6,12p' "$0" >&2
      exit 2
      ;;
  esac
done
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "soak: the number of runs must be a whole number above 0, not '$runs'" >&2
  exit 2
fi
if [[ ! -f $build/CTestTestfile.cmake ]]; then
  echo "soak: '$build' is no build folder with tests; build it first" >&2
  exit 2
fi
# As many burner workers as cores named: "0,1" and "2-3" are two each.
workers=$(taskset -c "$cores" nproc 2>/dev/null) || {
  echo "soak: '$cores' names no core of this machine" >&2
  exit 2
}

burner=""
finish() {
  if [[ -n $burner ]]; then
    kill "$burner" 2>/dev/null || true
    wait "$burner" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM

if ((burn)); then
  if ! command -v stress-ng >/dev/null; then
    echo "soak: stress-ng is missing (scripts/install-deps.sh test installs it)" >&2
    exit 2
  fi
  stress-ng --cpu "$workers" --taskset "$cores" --quiet &
  burner=$!
fi

logs=${logs:-$build/soak}
# The sanitizers' settings of the x11 test preset (CMakePresets.json), for a sanitizer build.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Quoted: the sanitizers' options end a value at a space or a colon, which a clone's path may hold.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=\'$PWD/tests/TestSupport/lsan-desktop.supp\':print_suppressions=0:fast_unwind_on_malloc=0:malloc_context_size=7}
mkdir -p "$logs"
echo "soak: $runs runs of the x11 tests on cores $cores$( ((burn)) && echo " beside stress-ng --cpu $workers")"
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
  log=$logs/run-$run.log
  runStarted=$SECONDS
  status=0
  taskset -c "$cores" tests/TestSupport/desktop-session.sh \
    ctest --test-dir "$build" -L x11 "${filter[@]}" --timeout 600 --output-on-failure --stop-on-failure \
    >"$log" 2>&1 || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
  echo "run $run: $((SECONDS - runStarted)) s, ${summary:-no summary}"
  if ((status != 0)); then
    echo "soak: run $run of $runs failed (exit status $status); its whole output is in $log"
    failed=$build/Testing/Temporary/LastTestsFailed.log
    if [[ -s $failed ]]; then
      echo "failed:"
      sed 's/^[0-9]*:/  /' "$failed"
    fi
    # What the failing test printed: ctest shows it under the test's own result line.
    awk '/Test +#[0-9]+: .*\*\*\*|Test +#[0-9]+: .*(Failed|Exception|Timeout)/ { show = 1 }
         show && /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* +Passed/ { show = 0 }
         show && /^[0-9]+% tests passed/ { show = 0 }
         show' "$log"
    exit 1
  fi
done
echo "soak: all $runs runs passed in $((SECONDS - started)) s"
