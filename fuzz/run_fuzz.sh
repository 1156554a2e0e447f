#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them all at once, each over its corpus
# plus new inputs for a bounded time. A target's corpus is:
#   fuzz/corpus/<target>/   kept in the repository: every input that once made a
#                           target fail, so it fails every run until it is mended
#                           and guards against its return afterwards;
#   <build>/corpus/<target>/ what earlier runs in this build folder found;
#   <build>/seeds/<target>/  the seeds the build writes with the game's own writers.
# A failing input is written into fuzz/corpus/<target>/ to be committed with its fix.
# Usage: fuzz/run_fuzz.sh <build folder> [seconds for the archive targets]
# (the targets of the game's other files take a third of that, at least 5 s).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(mkdir -p "${1:?usage: run_fuzz.sh <build folder> [seconds]}" && cd "$1" && pwd)"
seconds="${2:-25}"
short=$(( seconds / 3 > 5 ? seconds / 3 : 5 ))

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# target, seconds, longest input
targets=(
  "archive_decoder $seconds 32768"
  "archive_reader $seconds 32768"
  "replay $short 8192"
  "records $short 16384"
  "data_pack $short 16384"
  "config $short 4096"
  "mqo $short 16384"
  "x $short 16384"
  "bmp $short 16384"
  "wave $short 8192"
)

# The targets' working folders, in memory where there is room; gone afterwards.
shm=/dev/shm
[ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
export VELMORA_FUZZ_WORK="$(mktemp -d "$shm/velmora-fuzz.XXXXXX")"
trap 'rm -rf "$VELMORA_FUZZ_WORK"' EXIT

pids=()
for entry in "${targets[@]}"; do
  read -r target time maxlen <<<"$entry"
  found="$build/corpus/$target"
  kept="$here/corpus/$target"
  mkdir -p "$found" "$kept" "$build/seeds/$target"   # targets without built seeds start from the kept ones
  "$build/fuzz_$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=1536 \
    -max_len="$maxlen" -artifact_prefix="$kept/" "$found" "$kept" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  read -r target _ <<<"${targets[$i]}"
  log="$build/$target.log"
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), no faults"
  else
    tail -n 60 "$log" >&2
    echo "fuzz_$target: FAILED; the input is kept in fuzz/corpus/$target/ and runs again every time" >&2
    failed=1
  fi
done
exit "$failed"
