#!/usr/bin/env bash
# Measures the host's measure_dir through `stowly --invoke` against `du -sb` (apparent size)
# on the same warm generated tree, in the same run, and list_exes on a game-like tree against
# `find` limited to the same depth. Prints the best of several runs and the ratios. Not a
# test: run it by hand after an optimised build (scripts/test.sh builds RelWithDebInfo).
#   bench/host-measure-dir.sh [build folder] [work folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-${TMPDIR:-/tmp}/stowly-host-bench}
stowly="$build/stowly"
runs=5
[ -x "$stowly" ] || { echo "build first: $stowly not found" >&2; exit 1; }

now_ns() { date +%s%N; }
# best_of COMMAND...: the fastest of $runs runs, in milliseconds.
best_of() {
    local best= start end ms
    for _ in $(seq "$runs"); do
        start=$(now_ns); "$@" >/dev/null; end=$(now_ns)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}
# cpu_of COMMAND...: user + system seconds of one run, which a busy machine disturbs less
# than the elapsed time.
cpu_of() { local TIMEFORMAT='%U %S'; { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.2f", $1 + $2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# 200 x 100 folders of 10 files each: 200,000 files of ten different sizes.
tree="$work/measure"
if [ ! -e "$tree/.complete" ]; then
    rm -rf "$tree"; mkdir -p "$tree"
    (cd "$tree" && mkdir -p d{000..199} && for d in d*; do mkdir -p "$d"/s{00..99}; done)
    for i in 0 1 2 3 4 5 6 7 8 9; do
        printf '%s\n' "$tree"/d*/s*/ | sed "s|\$|f$i.bin|" | xargs truncate -s $((i * 997 + 13))
    done
    touch "$tree/.complete"
fi
files=$(find "$tree" -type f | wc -l)
du -sb "$tree" >/dev/null  # warm the caches

du_bytes=$(du -sb "$tree" | cut -f1)
ours=$("$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
echo "measure_dir answer: $ours"
echo "du -sb bytes:       $du_bytes (folders included), files: $files"

# Every --invoke run starts the executable, which loads the window toolkit's libraries too.
mkdir -p "$work/empty"
start_ms=$(best_of "$stowly" --invoke list_dir "{\"path\":\"$work/empty\"}")
echo "start-up of stowly --invoke alone: ${start_ms} ms (included in the times below)"

du_ms=$(best_of du -sb "$tree")
ours_ms=$(best_of "$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
echo "measure_dir: ${ours_ms} ms   du -sb: ${du_ms} ms   on $files files (best of $runs, warm)"
echo "measure_dir time / du time = $(ratio "$ours_ms" "$du_ms")   (below 1 is faster than du)"
du_cpu=$(cpu_of du -sb "$tree")
ours_cpu=$(cpu_of "$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
echo "processor time: measure_dir ${ours_cpu} s, du -sb ${du_cpu} s (user + system, one run each)"

# A game-like tree: engines, redistributables, data folders several levels deep, with
# executables at every depth and many data files.
game="$work/game"
if [ ! -e "$game/.complete" ]; then
    rm -rf "$game"; mkdir -p "$game"
    for g in $(seq 1 40); do
        base="$game/Game$(printf %02d "$g")"
        mkdir -p "$base"/{Binaries/Win64,Engine/Binaries/Win64,_CommonRedist/vcredist,Content/Paks/{a,b,c}/{x,y,z}/{1,2,3}}
        truncate -s $((g * 1000)) "$base/Game$g.exe" "$base/Binaries/Win64/Game$g-Win64-Shipping.exe"
        truncate -s 10 "$base/UnityCrashHandler64.exe" "$base/unins000.exe" "$base/Engine/Binaries/Win64/CrashReportClient.exe" \
            "$base/_CommonRedist/vcredist/vc_redist.x64.exe" "$base/Content/Paks/a/x/1/deep.exe"
        printf '%s\n' "$base"/Content/Paks/*/*/*/ | while read -r d; do
            printf '%s\n' "$d"data{00..39}.pak
        done | xargs truncate -s 100
    done
    touch "$game/.complete"
fi
game_files=$(find "$game" -type f | wc -l)
find_ms=$(best_of find "$game" -maxdepth 4 -type f -iname '*.exe')
exes_ms=$(best_of "$stowly" --invoke list_exes "{\"path\":\"$game\"}")
count=$("$stowly" --invoke list_exes "{\"path\":\"$game\"}" | grep -o '"name"' | wc -l)
echo "list_exes: ${exes_ms} ms for $count executables among $game_files files   find -maxdepth 4 -iname '*.exe': ${find_ms} ms"
echo "list_exes time / find time = $(ratio "$exes_ms" "$find_ms")"
