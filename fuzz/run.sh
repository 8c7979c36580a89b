#!/usr/bin/env bash
# Runs a fuzzing campaign on one target: fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# TARGET is a folder name under fuzz/corpus/ (json, csv, mail_message...). Builds the fuzz preset when
# needed (Clang 16: scripts/install-deps.sh fuzz). The seeds in fuzz/corpus/TARGET/ are read, never
# written; inputs that reach new code go to build-fuzz/campaign/TARGET/, and an input that breaks a
# property or crashes goes to build-fuzz/findings/TARGET/. Add such an input to fuzz/corpus/TARGET/
# together with its fix, so that ./test.sh replays it from then on.
# More options pass through to libFuzzer, e.g. -jobs=2 -workers=2 or -dict=FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# < 2)); then
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [[ ! -d fuzz/corpus/$target ]]; then
  echo "run.sh: no target '$target' (targets: $(ls fuzz/corpus | tr '\n' ' '))" >&2
  exit 2
fi

if [[ ! -f build-fuzz/CMakeCache.txt ]]; then cmake --preset fuzz; fi
cmake --build --preset fuzz --target "fuzz_$target"

campaign=build-fuzz/campaign/$target
findings=build-fuzz/findings/$target
mkdir -p "$campaign" "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Stack traces name functions and lines when a symbolizer is installed (Debian's llvm-16 or any llvm).
for symbolizer in /usr/bin/llvm-symbolizer-16 /usr/bin/llvm-symbolizer; do
  if [[ -z ${ASAN_SYMBOLIZER_PATH:-} && -x $symbolizer ]]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
done
exec "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$campaign" "fuzz/corpus/$target"
