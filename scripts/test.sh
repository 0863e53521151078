#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds and runs every test.
# scripts/test.sh --sanitize runs them in an AddressSanitizer and
# UndefinedBehaviorSanitizer build (build-asan) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [[ "${1:-}" == "--sanitize" ]]; then
  scripts/build.sh build-asan -DPELMORA_SANITIZE=ON -DPELMORA_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Leak detection stays on; tests/lsan.supp names Mesa's own leaks only. The
  # GL programs also turn off the runtime's dynamic-TLS tracking, which made
  # the leak check die at exit now and then (see engine/render/gl/GlContext.cpp).
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
else
  scripts/build.sh build
  ctest --test-dir build --output-on-failure -j"$(nproc)"
fi
