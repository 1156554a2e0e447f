#!/usr/bin/env bash
# The windowed soak: the release game in a window on a virtual display plays demo 1
# and demo 2 in turn, over and over, for MINUTES, and prints its resident memory
# after every demo, what grew after the warm-up, the log lines that are not the
# ordinary scene changes, and the frame times of the first and the last part.
#
#   bench/soak_window.sh [BUILD_DIR [MINUTES]]     (defaults: build, 60)
#
# BUILD_DIR holds velmora and its game folder (what ./run.sh builds). The game
# plays in a fresh copy of the game folder: its first run opens with demo 1 and
# then stays on the first-run menu, whose first two items are the two demos; the
# script picks them in turn by watching the game's log for the scene changes.
# Needs Xvfb and xdotool (apt-get install xvfb xdotool).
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

display=:$((90 + RANDOM % 9))
Xvfb $display -screen 0 1024x768x24 >/dev/null 2>&1 &
xpid=$!
sleep 1
cd "$work/game"
DISPLAY=$display VELMORA_FRAME_TIMES="$work/frames.txt" "$build/velmora" >"$work/game.out" 2>&1 &
gpid=$!
cleanup() { kill $gpid 2>/dev/null; sleep 1; kill $xpid 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

rss() { awk '/VmRSS/{printf "%.1f", $2/1024}' /proc/$gpid/status 2>/dev/null; }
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
demos=1 first=""
echo "$(( $(date +%s) - start )) s  demo 1  RSS $(rss) MB  load $(cut -d' ' -f1 /proc/loadavg)"
while [ "$(date +%s)" -lt $end ]; do
  titles=$(count "$title_line")
  stages=$(count "$stage_line")
  # The first-run menu, its cursor on the demo played last: the other one.
  sleep 2
  if [ $((demos % 2)) -eq 1 ]; then key Down; else key Up; fi
  key z
  wait_for "$stage_line" "$stages" 20 || { key z; wait_for "$stage_line" "$stages" 20; } ||
    { echo "soak: no demo started"; break; }
  # The demo plays to its end and the title comes back.
  wait_for "$title_line" "$titles" 300 || { echo "soak: the demo did not end"; break; }
  demos=$((demos + 1))
  now=$(rss)
  [ $demos -eq 3 ] && first=$now
  echo "$(( $(date +%s) - start )) s  demo $demos  RSS $now MB  load $(cut -d' ' -f1 /proc/loadavg)"
done
kill -0 $gpid 2>/dev/null || echo "soak: the game is gone"
last=$(rss)
grep VmHWM /proc/$gpid/status 2>/dev/null
if [ -n "$first" ] && [ -n "$last" ]; then
  echo "after the warm-up (from demo 3 on): $first -> $last MB ($(echo "$last - $first" | bc) MB)"
fi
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
