#!/usr/bin/env bash
# The windowed soak: the release game in a window on a virtual display plays demo 1
# and demo 2 in turn, over and over, for MINUTES, and prints its resident memory
# after every demo, what grew after the warm-up, the log lines that are not the
# ordinary scene changes, and the frame times of the first and the last part.
# Memory is read a few seconds into the title after each demo, once the title's
# pictures are in and the stage's let go (read as the title appears, it swings
# with pictures coming and going), and the curve is printed by the demo played
# before: demo 1 plays stage 1, demo 2 stage 2.
#
#   bench/soak_window.sh [BUILD_DIR [MINUTES]]     (defaults: build, 60)
#
# BUILD_DIR holds velmora and its game folder (what ./run.sh builds). The game
# plays in a fresh copy of the game folder: its first run opens with demo 1 and
# then stays on the first-run menu, whose first two items are the two demos; the
# script picks them in turn by watching the game's log for the scene changes.
# Needs Xvfb and xdotool (apt-get install xvfb xdotool). SOAK_DISPLAY=:N plays on
# that display rather than the first free one from :90.
set -u
build=$(realpath "${1:-build}")
minutes=${2:-60}
for tool in Xvfb xdotool iconv; do
  command -v $tool >/dev/null || { echo "soak_window: needs $tool" >&2; exit 2; }
done
[ -x "$build/velmora" ] && [ -d "$build/game" ] || { echo "soak_window: no game in $build" >&2; exit 2; }

work=$(mktemp -d /tmp/velmora-soak.XXXXXX)
cp -r "$build/game" "$work/game"
rm -f "$work/game/Log.txt" "$work/game/velmora.lock" "$work/game/config.ini" "$work/game/dat/score.dat"
# The default settings in a window (no start-up question, no settings note).
printf '%s\n' '[config]' windowSize=3 screenType=2 shotType=normal shotDraw=true shotTrans=8 \
  sptDraw=chara skipFrame=false SE=100 BGM=80 button0=A button1=B button2=C button3=X button4=E \
  >"$work/game/config.ini"

# A display nobody uses (SOAK_DISPLAY names one).
display=${SOAK_DISPLAY:-}
for n in $( [ -z "$display" ] && seq 90 119); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { display=:$n; break; }
done
[ -n "$display" ] || { echo "soak_window: no free display" >&2; exit 2; }
Xvfb $display -screen 0 1024x768x24 >/dev/null 2>&1 &
xpid=$!
sleep 1
cd "$work/game"
DISPLAY=$display VELMORA_FRAME_TIMES="$work/frames.txt" "$build/velmora" >"$work/game.out" 2>&1 &
gpid=$!
cleanup() { kill $gpid 2>/dev/null; sleep 1; kill $xpid 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

rss() { awk '/VmRSS/{printf "%.1f", $2/1024}' /proc/$gpid/status 2>/dev/null; }
# Counted page by page (VmRSS is kept per CPU and read roughly: it can be a few
# MB off for a while after the decoding threads were busy).
exact_rss() {
  awk '/^Rss:/{printf "%.1f", $2/1024; found=1} END{if(!found) exit 1}' /proc/$gpid/smaps_rollup 2>/dev/null || rss
}
# Resident memory once the title has settled.
settle=6
settled_rss() { sleep $settle; exact_rss; }
# Where the memory is, to tell growth from memory that comes and goes: the main
# heap (every thread's: its free top is kept up to the trim threshold until the
# next scene change), other threads' heaps (the C library maps them at 64 MiB
# boundaries; the game keeps to one heap, so only a thread that allocated
# before the kit started could have one, and their free tops are never trimmed),
# blocks mapped on their own (pictures, textures, the GL driver's large buffers)
# and files (code: the GL driver's compiler alone is about 55 MB).
kinds() {
  awk '/^[0-9a-f]+-[0-9a-f]+ /{
         kind = "files"
         if ($6 == "[heap]") kind = "heap"
         else if ($6 == "") {
           split($1, range, "-")
           low = substr(range[1], length(range[1]) - 6)
           kind = (low ~ /^[048c]000000$/) ? "threads" : "mapped"
         }
         next
       }
       /^Rss:/{ mb[kind] += $2 / 1024 }
       END{ printf "heap %.1f threads %.1f mapped %.1f files %.1f", mb["heap"], mb["threads"], mb["mapped"], mb["files"] }' \
    /proc/$gpid/smaps 2>/dev/null
}
key() {
  DISPLAY=$display xdotool keydown "$1"; sleep 0.1; DISPLAY=$display xdotool keyup "$1"; sleep 0.6
}
# How often the log names a scene entered (the log is in the game's Shift JIS).
title_line=$(printf 'タイトル画面へ遷移しました' | iconv -f UTF-8 -t CP932)
stage_line=$(printf 'ステージ画面へ遷移しました' | iconv -f UTF-8 -t CP932)
count() { local n; n=$(grep -c -a -F "$1" Log.txt 2>/dev/null); echo "${n:-0}"; }
# Waits until the log names the scene once more than `seen` times (or the time runs out).
wait_for() {
  local line=$1 seen=$2 until=$(( $(date +%s) + $3 ))
  while [ "$(count "$line")" -le "$seen" ]; do
    kill -0 $gpid 2>/dev/null || return 1
    [ "$(date +%s)" -ge $until ] && return 1
    sleep 0.5
  done
}

start=$(date +%s)
end=$((start + minutes * 60))
echo "soak: $minutes min, game in $work, display $display"
# The first run plays demo 1 before the title shows.
wait_for "$title_line" 0 300 || { echo "soak: no title"; exit 1; }
demos=1
curve1=$(settled_rss) curve2=""
echo "$(( $(date +%s) - start )) s  demo 1 (stage 1)  RSS $curve1 MB ($(kinds))  load $(cut -d' ' -f1 /proc/loadavg)"
while [ "$(date +%s)" -lt $end ]; do
  titles=$(count "$title_line")
  stages=$(count "$stage_line")
  # The first-run menu, its cursor on the demo played last: the other one.
  if [ $((demos % 2)) -eq 1 ]; then key Down; else key Up; fi
  key z
  wait_for "$stage_line" "$stages" 20 || { key z; wait_for "$stage_line" "$stages" 20; } ||
    { echo "soak: no demo started"; break; }
  # The demo plays to its end and the title comes back.
  wait_for "$title_line" "$titles" 300 || { echo "soak: the demo did not end"; break; }
  demos=$((demos + 1))
  now=$(settled_rss)
  kind=$(( 2 - demos % 2 ))
  if [ $kind -eq 1 ]; then curve1="$curve1 $now"; else curve2="$curve2 $now"; fi
  echo "$(( $(date +%s) - start )) s  demo $demos (stage $kind)  RSS $now MB ($(kinds))  load $(cut -d' ' -f1 /proc/loadavg)"
done
kill -0 $gpid 2>/dev/null || echo "soak: the game is gone"
# The highest resident memory the system saw, in the MB (MiB) of every figure
# here: it counts kB, and read as thousands of them it looks 2.4 % higher.
awk '/VmHWM/{printf "peak resident memory (VmHWM): %.1f MB (%d kB)\n", $2 / 1024, $2}' \
  /proc/$gpid/status 2>/dev/null
# The curve by the demo played before, then what it did after the warm-up
# (demos 1 and 2 are the warm-up: from each kind's second demo on).
echo "resident memory ${settle} s into the title after each demo (MB):"
for kind in 1 2; do
  [ $kind -eq 1 ] && values=$curve1 || values=$curve2
  [ -n "$values" ] || continue
  echo "$values" | awk -v kind=$kind '{
    printf "  after stage %d demos (%d):", kind, NF
    for (i = 1; i <= NF; ++i) printf "%s%s", (i % 12 == 1 && i > 1) ? "\n                        " : " ", $i
    printf "\n"
    if (NF < 3) next
    lo = hi = $2
    for (i = 2; i <= NF; ++i) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
    printf "  after the warm-up: %s -> %s MB (%+.1f), between %s and %s (spread %.1f)\n", $2, $NF, $NF - $2, lo, hi, hi - lo
    # What memory did over the soak apart from its swing from one title to the
    # next (the top of the heap kept for the next frame, the GL driver memory
    # of the last frames): the least-squares line through the samples after the
    # warm-up, from its first sample to its last.
    n = NF - 1; sx = sy = sxx = sxy = 0
    for (i = 2; i <= NF; ++i) { x = i - 2; sx += x; sy += $i; sxx += x * x; sxy += x * $i }
    if (n * sxx - sx * sx > 0)
      printf "  the line through them: %+.1f MB from first to last\n", (n * sxy - sx * sy) / (n * sxx - sx * sx) * (n - 1)
  }'
done
# How long the scene changes took, from the scene before beginning to end to the
# next one running (the heap is given back and the next scene's pictures decoded in
# between), by the scene entered.
echo "scene changes:"
iconv -f CP932 -t UTF-8 Log.txt | awk '
  { t = substr($0, 1, index($0, ":") - 1) + 0 }
  index($0, "シーンの終了処理を実行します") { ending = t }
  index($0, "タイトル画面へ遷移しました") { kind = "title" }
  index($0, "ステージ画面へ遷移しました") { kind = "stage" }
  index($0, "シーンの内容を実行します") && ending != "" && kind != "" {
    took[kind] = took[kind] " " (t - ending); ending = kind = ""
  }
  END {
    for (kind in took) {
      n = split(substr(took[kind], 2), ms, " ")
      for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && ms[j - 1] > ms[j]; --j) { x = ms[j]; ms[j] = ms[j - 1]; ms[j - 1] = x }
      printf "  into the %s: %d, median %d ms, max %d ms\n", kind, n, ms[int((n + 1) / 2)], ms[n]
    }
  }'
echo "log lines other than the scene changes:"
iconv -f CP932 -t UTF-8 Log.txt | grep -v -E 'シーン|画面|遷移|Video:|Renderer:|Audio:|Pads:|^[0-9]+:$' | tail -20
if [ -s "$work/frames.txt" ]; then
  n=$(wc -l <"$work/frames.txt")
  echo "frame times, first 5 minutes then last 5 minutes (the game's own report, one line a second):"
  for part in head tail; do
    $part -n 300 "$work/frames.txt" >"$work/part.txt"
    median() { sed -n "s/.*draw \([0-9.]*\)\/\([0-9.]*\)\/.*/\\$1/p" "$work/part.txt" | sort -n |
      awk '{v[NR]=$1} END{if(NR) printf "%.2f", v[int((NR+1)/2)]}'; }
    echo "  $part: draw p50 $(median 1) ms, p99 $(median 2) ms (medians of $(wc -l <"$work/part.txt") one-second lines)"
  done
fi
rm -rf "$work"
