#!/usr/bin/env bash
# Installs the packages, builds the library and its tests twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both builds, then runs
# every fuzz target for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

export ZOR_QUIET_LOG=1
run_suite build
# Thread-local storage is not scanned for roots: with the GL driver's dynamic TLS the leak checker's
# tracer crashes at exit (a sanitizer runtime fault). Unscanned roots can only add reports, which
# tests/lsan.supp narrows to the loader's own TLS-held bookkeeping.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=use_tls=0:suppressions=$PWD/tests/lsan.supp \
  run_suite build-asan -DZOR_SANITIZE=ON -DZOR_BUILD_BENCH=OFF
echo "all tests passed (plain and sanitized)"
bash scripts/fuzz.sh
