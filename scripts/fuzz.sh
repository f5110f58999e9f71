#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/targets/) with clang's libFuzzer in build-fuzz and runs each
# for a bounded time from its seeds, its kept findings and its dictionary. Fails on any finding;
# the input is left in build-fuzz/findings/<target>/ (keep it in tests/fuzz/regressions/<target>/
# once fixed: the test build replays it).
#   bash scripts/fuzz.sh                                every target, 30 s each
#   ZOR_FUZZ_SECONDS=900 bash scripts/fuzz.sh Json      one target (or several), longer
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${ZOR_FUZZ_SECONDS:-30}
jobs=${ZOR_JOBS:-$(nproc)}
dir=build-fuzz
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_FUZZ=ON "${launcher[@]}" > /dev/null
cmake --build "$dir" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/targets/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export ZOR_QUIET_LOG=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer; fi

failed=()
for name in "${targets[@]}"; do
  program="$dir/fuzz_$name"
  corpus="$dir/corpus/$name"
  findings="$dir/findings/$name"
  mkdir -p "$corpus" "$findings" "$dir/logs"
  ZOR_FUZZ_SEED_DIR="$corpus" "$program" > /dev/null
  if [ -d "tests/fuzz/regressions/$name" ]; then cp tests/fuzz/regressions/"$name"/* "$corpus"/ 2> /dev/null || true; fi
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
  if [ -f "tests/fuzz/dict/$name.dict" ]; then args+=(-dict="tests/fuzz/dict/$name.dict"); fi
  # A target's own libFuzzer flags, one a line.
  if [ -f "tests/fuzz/targets/$name.flags" ]; then
    mapfile -t more < "tests/fuzz/targets/$name.flags"
    args+=("${more[@]}")
  fi
  log="$dir/logs/$name.log"
  if "$program" "${args[@]}" "$corpus" > "$log" 2>&1; then
    echo "fuzz $name: clean for ${seconds}s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz $name: FINDING (input in $findings/, log $log)"
    tail -n 60 "$log"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz findings in: ${failed[*]}"
  exit 1
fi
echo "fuzz: every target clean"
