#!/usr/bin/env bash
# Runs golden runs again and writes their traces, saying what changed.
#
#   tools/sim/regen_golden.sh [--check] NAME...     (or no NAME: every golden run)
#
# For each NAME, runs velmora_sim with tests/golden/NAME.args on the built game,
# writes the trace's lines to tests/golden/NAME.hashes and prints where the new
# trace parts from the old one (the first step, the parts of the play and the
# plain values that differ there) or "unchanged". --check writes nothing and exits
# 1 when any trace would change. SIM and GAME pick another runner and game folder
# (default build-asan/velmora_sim and build-asan/game; build them first).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
sim=${SIM:-build-asan/velmora_sim}
game=${GAME:-build-asan/game}
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ ! -x "$sim" ] || [ ! -d "$game" ]; then
  echo "regen_golden: build $sim and $game first (cmake --build build-asan --target velmora_sim velmora_content)" >&2
  exit 2
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for a in tests/golden/*.args; do names+=("$(basename "$a" .args)"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
changed=0
for name in "${names[@]}"; do
  args_file=tests/golden/$name.args
  golden=tests/golden/$name.hashes
  if [ ! -f "$args_file" ]; then
    echo "regen_golden: no $args_file" >&2
    exit 2
  fi
  args=$(head -n 1 "$args_file")
  args=${args%$'\r'}
  # shellcheck disable=SC2086  # the arguments are a word list
  if ! "$sim" --game "$game" $args >"$work/out" 2>"$work/err"; then
    tail -n 5 "$work/err" >&2
    echo "regen_golden: $name: velmora_sim failed" >&2
    exit 1
  fi
  grep -E '^(hash|frames|steps|final) ' "$work/out" >"$work/new" || true
  what=""
  if [ -f "$golden" ] && what=$("$sim" --diff "$golden" "$work/new"); then
    echo "$name: unchanged"
    continue
  fi
  changed=1
  echo "$name: ${what:-new trace}"
  [ $check -eq 1 ] || cp "$work/new" "$golden"
done
[ $check -eq 1 ] && [ $changed -eq 1 ] && exit 1
exit 0
