#!/usr/bin/env bash
# Checks that every build of the stage computes the same bits: builds the
# headless stage runner (velmora_sim) natively with optimisation, natively
# without (-O0, the compiler's plainest code) and for 64-bit ARM, runs each
# golden run of tests/golden/ on the three (ARM under qemu-aarch64) and compares
# their state hashes with the committed ones.
#
#   tools/sim/check_builds.sh GAME_DIR [SIM...]
#
# GAME_DIR is a built working folder (build-asan/game); each run gets a fresh
# copy of it. Any further SIM is an already built velmora_sim that is checked
# as well (the sanitizer build's runs are ctest's Golden tests: it runs the game
# at -O1, so the -O0 build here is the one that plays them unoptimised).
#
# A golden run NAME is two files:
#   NAME.args    one line of velmora_sim arguments, without --game; paths in it
#                are relative to the repository root, where the runner starts.
#   NAME.hashes  the runner's expected "hash STEP HEX ...", "frames N", "steps N"
#                and "final HEX ..." lines; its other output lines are not
#                compared. tools/sim/regen_golden.sh writes it (tests/golden/README).
set -euo pipefail

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 GAME_DIR [SIM...]" >&2
  exit 2
fi
game=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

shopt -s nullglob
sources=(tools/sim/*.cpp)
if [ ${#sources[@]} -eq 0 ]; then
  echo "check_builds: no stage runner sources in tools/sim, nothing to check"
  exit 0
fi

cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds velmora_sim into DIR with the extra configure arguments; quiet unless
# it fails. A unity build (eight files a unit: two fifths of the compiling); if
# two files' file-local names meet in a unit, it says which and builds file by
# file (the top CMakeLists.txt lists the files kept apart).
build() {
  local name=$1 dir=$2
  local TIMEFORMAT="check_builds: velmora_sim ($name) built in %1R s wall, %1U s user + %1S s system"
  shift 2
  local log="$work/build-$name.log"
  configure_and_build() {
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_SIM_ONLY=ON "$@" &&
      cmake --build "$dir" -j "$cores" --target velmora_sim
  }
  time {
    if ! configure_and_build -DCMAKE_UNITY_BUILD=ON "$@" >"$log" 2>&1; then
      echo "check_builds: velmora_sim ($name) does not build in units; building it file by file:"
      grep -m 3 'error:' "$log" || true
      if ! configure_and_build -DCMAKE_UNITY_BUILD=OFF "$@" >"$log" 2>&1; then
        cat "$log"
        echo "check_builds: FAILED to build velmora_sim ($name) in $dir" >&2
        exit 1
      fi
    fi
  }
}

start=$SECONDS
build native build-sim-release
# No debug information either: it compiles in a fraction of the optimised
# build's time, and without sanitizers it plays several times quicker than the
# sanitizer build would at -O0.
build native-O0 build-sim-O0 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0
build aarch64 build-sim-aarch64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"

# name|command prefix, one per build to check.
builds=("native-release|$root/build-sim-release/velmora_sim"
        "native-O0|$root/build-sim-O0/velmora_sim"
        "aarch64-release|qemu-aarch64 -L /usr/aarch64-linux-gnu $root/build-sim-aarch64/velmora_sim")
for sim in "$@"; do
  [ -x "$sim" ] && builds+=("$(basename "$(dirname "$(realpath "$sim")")")|$(realpath "$sim")")
done

goldens=(tests/golden/*.args)
if [ ${#goldens[@]} -eq 0 ]; then
  echo "check_builds: velmora_sim built natively (optimised and -O0) and for aarch64 in $((SECONDS - start)) s; no golden runs in tests/golden, nothing to compare"
  exit 0
fi

# The lines a run is judged by.
compared() { grep -E '^(hash|frames|steps|final) ' "$1" || true; }

# One run: a fresh copy of the game folder, started from the repository root.
run_one() {
  local golden=$1 build=$2 cmd=$3 out=$4
  local copy="$out.game"
  cp -a "$game" "$copy"
  local args
  args=$(head -n 1 "$golden")
  args=${args%$'\r'}
  local rc=0
  # shellcheck disable=SC2086  # the command and the arguments are word lists
  timeout 900 $cmd --game "$copy" $args >"$out" 2>"$out.err" || rc=$?
  echo "$rc" >"$out.rc"
}

# Every golden run on every build, all at once up to the number of cores.
run_all() {
  local TIMEFORMAT="check_builds: ${#goldens[@]} golden runs on ${#builds[@]} builds in %1R s wall, %1U s user + %1S s system"
  time {
    for golden in "${goldens[@]}"; do
      name=$(basename "$golden" .args)
      for b in "${builds[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
        run_one "$golden" "${b%%|*}" "${b#*|}" "$work/$name.${b%%|*}" &
      done
    done
    wait
  }
}
run_all

failed=0
for golden in "${goldens[@]}"; do
  name=$(basename "$golden" .args)
  expected="tests/golden/$name.hashes"
  differing=0
  for b in "${builds[@]}"; do
    build=${b%%|*}
    out="$work/$name.$build"
    rc=$(cat "$out.rc")
    if [ "$rc" != 0 ]; then
      [ "$rc" = 124 ] && rc="124 (timed out after 900 s)"
      echo "check_builds: FAIL $name on $build: velmora_sim exited with $rc" >&2
      tail -n 5 "$out.err" >&2
      failed=1
    elif [ ! -f "$expected" ]; then
      echo "check_builds: FAIL $name: $expected is missing" >&2
      failed=1
    else
      # Where the run and the golden trace part: the step, the parts of the play
      # and the plain values that differ there.
      diff=$("$root/build-sim-release/velmora_sim" --diff "$expected" "$out" || true)
      if [ -n "$diff" ]; then
        echo "check_builds: FAIL $name on $build differs from $expected at $diff" >&2
        failed=1
        differing=$((differing + 1))
      elif [ -z "$(compared "$out")" ]; then
        echo "check_builds: FAIL $name on $build: no hash lines in its output" >&2
        failed=1
      fi
    fi
  done
  # Every build wrong the same way: the stage changed, not a build.
  if [ $differing -eq ${#builds[@]} ] && [ $differing -gt 1 ]; then
    first=$(compared "$work/$name.${builds[0]%%|*}")
    same=1
    for b in "${builds[@]}"; do
      [ "$(compared "$work/$name.${b%%|*}")" = "$first" ] || same=0
    done
    [ $same -eq 1 ] && echo "check_builds: all builds agree on $name: the stage computes" \
      "differently from $expected (a change of the simulation, or an out-of-date trace)" >&2
  fi
done

names=$(for b in "${builds[@]}"; do printf '%s ' "${b%%|*}"; done)
if [ $failed -ne 0 ]; then
  echo "check_builds: FAILED: the builds do not all compute the golden state hashes" >&2
  exit 1
fi
echo "check_builds: ${#goldens[@]} golden runs match on ${names% } in $((SECONDS - start)) s"
