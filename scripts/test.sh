#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds and runs every test.
#   scripts/test.sh             g++ build (build)
#   scripts/test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan)
#   scripts/test.sh --clang     clang build (build-clang): the same code must pass its warnings too
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "")
    scripts/setup.sh
    scripts/build.sh build
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  --sanitize)
    scripts/setup.sh
    scripts/build.sh build-asan -DPELMORA_SANITIZE=ON -DPELMORA_BENCH=OFF
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Leak detection stays on; tests/lsan.supp names Mesa's own leaks only. The
    # GL programs also turn off the runtime's dynamic-TLS tracking, which made
    # the leak check die at exit now and then (see engine/render/gl/GlContext.cpp).
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
    ;;
  --clang)
    scripts/setup.sh clang
    scripts/build.sh build-clang -DCMAKE_CXX_COMPILER=clang++
    ctest --test-dir build-clang --output-on-failure -j"$(nproc)"
    ;;
  *)
    echo "scripts/test.sh: unknown option $1 (use no option, --sanitize or --clang)" >&2
    exit 2
    ;;
esac
