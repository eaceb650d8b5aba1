#!/usr/bin/env bash
# Measures the host's measure_dir through `stowly --invoke` against `du -sb` (apparent size)
# on the same warm generated trees of three sizes, in the same run, and list_exes on a
# game-like tree against `find` limited to the same depth. Prints the best of several runs and the ratios. Not a
# test: run it by hand after an optimised build (scripts/test.sh builds RelWithDebInfo).
#   [BASELINE=other/stowly] [SIZES="20 200 1000"] bench/host-measure-dir.sh [build folder] [work folder]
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

# Trees of folders holding 100 sub-folders of 10 files each, files of ten different sizes:
# 20,000, 200,000 and 1,000,000 files by default (SIZES lists them in thousands of files).
make_tree() {  # folder, number of top folders
    local tree=$1 top=$2
    [ -e "$tree/.complete" ] && return
    rm -rf "$tree"; mkdir -p "$tree"
    (cd "$tree" && for d in $(seq -w 0 $((top - 1))); do mkdir -p "d$d"/s{00..99}; done)
    for i in 0 1 2 3 4 5 6 7 8 9; do
        printf '%s\n' "$tree"/d*/s*/ | sed "s|\$|f$i.bin|" | xargs truncate -s $((i * 997 + 13))
    done
    touch "$tree/.complete"
}

# Every --invoke run starts the executable; a headless command loads no window toolkit.
mkdir -p "$work/empty"
start_ms=$(best_of "$stowly" --invoke list_dir "{\"path\":\"$work/empty\"}")
echo "start-up of stowly --invoke alone: ${start_ms} ms (included in the times below)"
if [ -n "${BASELINE:-}" ]; then
    echo "start-up of $BASELINE --invoke alone: $(best_of "$BASELINE" --invoke list_dir "{\"path\":\"$work/empty\"}") ms"
fi

printf '\n%9s %12s %10s %8s %12s %12s\n' files measure_dir "du -sb" ratio "ms/1k files" "cpu ours/du"
for thousands in ${SIZES:-20 200 1000}; do
    tree="$work/measure-${thousands}k"
    make_tree "$tree" "$thousands"
    files=$(( thousands * 1000 ))
    du -sb "$tree" >/dev/null  # warm the caches
    ours=$("$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
    case "$ours" in *"\"files\":$((files + 1)),"*) ;; *) echo "measure_dir counted wrong on $tree: $ours" >&2; exit 1 ;; esac
    du_ms=$(best_of du -sb "$tree")
    ours_ms=$(best_of "$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
    du_cpu=$(cpu_of du -sb "$tree")
    ours_cpu=$(cpu_of "$stowly" --invoke measure_dir "{\"path\":\"$tree\"}")
    printf '%9s %9s ms %7s ms %8s %12s %12s\n' "$files" "$ours_ms" "$du_ms" "$(ratio "$ours_ms" "$du_ms")" \
        "$(awk -v a="$ours_ms" -v n="$thousands" 'BEGIN { printf "%.2f", a / n }')" "$(ratio "$ours_cpu" "$du_cpu")"
done
echo "(ratio = measure_dir through --invoke / du -sb, best of $runs warm runs; below 1 is faster than du."
echo " Growth is linear when ms/1k files stays level from row to row.)"
echo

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
