#!/usr/bin/env bash
# Builds the archive fuzz targets with clang and runs each over its corpus (the
# packer's seeds, the inputs found by earlier runs and any crash found earlier, which
# stays in the corpus and so fails every run until it is mended) plus new inputs for
# a bounded time. Usage: fuzz/run_fuzz.sh <build folder> [seconds per target]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(mkdir -p "${1:?usage: run_fuzz.sh <build folder> [seconds]}" && cd "$1" && pwd)"
seconds="${2:-25}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

for target in archive_decoder archive_reader; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=32768 -artifact_prefix="$corpus/" "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz_$target: FAILED; the input stays in $corpus and runs again next time" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), no faults"
done
