#!/usr/bin/env bash
# Times the native Linux scan (`stowly --invoke scan_pc` with HOME set to a generated Steam home,
# so the scan reads it as it reads a user's own) against `du -s` over the same folders, warm, in the same run. Prints the best
# of several runs, both totals and the ratio. Not a test: run it by hand after an optimised build.
#   [SIZES="20 200"] bench/native-scan.sh [build folder] [work folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-${TMPDIR:-/tmp}/stowly-native-scan-bench}
stowly="$build/stowly"
runs=5
[ -x "$stowly" ] || { echo "build first: $stowly not found" >&2; exit 1; }

. "$root/bench/timing.sh"

# A Steam home of ten games, each with a Proton prefix and a shader cache, holding `thousands`
# thousand files in folders of 100: nine in ten sparse (sized, no blocks), one in ten written, and
# a hard link per folder, so blocks and inodes both count.
make_home() {  # root folder, thousands of files
    local dir=$1 thousands=$2
    [ -e "$dir/.complete" ] && return
    rm -rf "$dir"; mkdir -p "$dir"
    local steam="$dir/home/deck/.local/share/Steam/steamapps"
    local per_game=$(( thousands * 10 ))  # folders of 100 files per game, ten games
    for g in $(seq 0 9); do
        mkdir -p "$steam"
        printf '"AppState"\n{\n\t"appid"\t"%s"\n\t"name"\t"Game %s"\n\t"StateFlags"\t"4"\n\t"installdir"\t"Game%s"\n}\n' \
            $((100 + g)) "$g" "$g" >"$steam/appmanifest_$((100 + g)).acf"
        (cd "$steam" && mkdir -p "common/Game$g" "compatdata/$((100 + g))/pfx" "shadercache/$((100 + g))" &&
            for d in $(seq -w 0 $((per_game - 1))); do mkdir -p "common/Game$g/d$d"; done)
    done
    head -c 20000 /dev/urandom >"$work/seed"
    for i in 0 1 2 3 4 5 6 7 8; do
        printf '%s\n' "$steam"/common/Game*/d*/ | sed "s|\$|f$i.bin|" | xargs truncate -s $((i * 997 + 13))
    done
    printf '%s\n' "$steam"/common/Game*/d*/ | sed 's|$|data.bin|' >"$work/written"
    xargs -a "$work/written" -d '\n' sh -c 'tee "$@" <"$0" >/dev/null' "$work/seed"
    for f in "$steam"/common/Game*/d*/data.bin; do ln "$f" "${f%data.bin}again.bin"; done
    for g in $(seq 0 9); do tee "$steam/compatdata/$((100 + g))/pfx/system.reg" "$steam/shadercache/$((100 + g))/a.foz" <"$work/seed" >/dev/null; done
    touch "$dir/.complete"
}

printf '%9s %10s %10s %8s %16s %16s\n' files "scan (ms)" "du (ms)" ratio "scan bytes" "du bytes"
for thousands in ${SIZES:-20 200}; do
    dir="$work/home-${thousands}k"
    mkdir -p "$work"
    make_home "$dir" "$thousands"
    steam="$dir/home/deck/.local/share/Steam/steamapps"
    du -s "$steam" >/dev/null  # warm the caches
    scan=(env -u XDG_DATA_HOME -u STOWLY_SCAN_ROOT -u STOWLY_SCAN HOME="$dir/home/deck" "$stowly" --invoke scan_pc)
    report=$("${scan[@]}" 2>/dev/null)
    ours_bytes=$(printf '%s' "$report" | node -e '
        let s = ""; process.stdin.on("data", (d) => (s += d)).on("end", () => {
          const r = JSON.parse(JSON.parse(s));
          let n = 0;
          for (const l of r.locations) for (const g of l.games) { n += g.bytes; for (const f of g.footprint ?? []) n += f.bytes; }
          console.log(n);
        });')
    # du counts folders' own blocks too; the scan counts files' alone.
    du_bytes=$(du -s -B1 "$steam/common" "$steam/compatdata" "$steam/shadercache" | awk '{ n += $1 } END { print n }')
    scan_ms=$(best_of "${scan[@]}")
    du_ms=$(best_of du -s "$steam/common" "$steam/compatdata" "$steam/shadercache")
    printf '%9s %10s %10s %8s %16s %16s\n' "$((thousands * 1000))" "$scan_ms" "$du_ms" "$(ratio "$scan_ms" "$du_ms")" "$ours_bytes" "$du_bytes"
done
