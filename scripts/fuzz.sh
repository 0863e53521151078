#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# share of about a minute, starting from its seed corpus in fuzz/corpus/.
# Fails when any target finds a crash, a leak or undefined behaviour; the
# input that did it is left in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 12)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-12}"

scripts/setup.sh clang libclang-rt-14-dev

targets=(fuzz_model_gltf fuzz_model_glb fuzz_model_obj fuzz_asset_reader fuzz_kv_store)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELMORA_FUZZ=ON -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz

failed=()
for target in "${targets[@]}"; do
  findings="build-fuzz/findings/$target"
  work="build-fuzz/corpus/$target" # grows from the seeds; the seeds stay as committed
  mkdir -p "$findings" "$work"
  echo "== $target (${seconds}s)"
  if ! ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1; then
    tail -n 40 "build-fuzz/$target.log"
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$target.log" | tail -n 2
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "fuzzing: no faults in ${#targets[@]} targets"
