#!/usr/bin/env bash
# Icons per second drawn by the host's exe_icon, on Windows executables built here with
# mingw-w64 (icons of several sizes, bitmaps and PNG) plus stowly.exe when a Windows build is
# present. References in the same run: the PowerShell route (it needs Windows' shell
# libraries; on Linux the bench shows how it fails) and ImageMagick's `convert` drawing the
# same icon files at the same size, one process per icon, like `stowly --invoke exe_icon`.
# Not a test: run by hand after an optimised build.
#   bench/host-icons.sh [build folder] [Windows build folder] [work folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
win_build=${2:-$root/build-win}
work=${3:-${TMPDIR:-/tmp}/stowly-icon-bench}
rounds=20
cmake --build "$build" --target icon_bench stowly >/dev/null
mkdir -p "$work/bin"

# Executables with icons of several kinds, and the icon files they were made from.
make_exe() {  # name, sizes...
    local name=$1; shift
    local sources=()
    for s in "$@"; do
        convert -size "${s}x${s}" "radial-gradient:#e0a020-#203080" -alpha set \
            -fill none -stroke white -strokewidth $((s / 16 + 1)) -draw "circle $((s / 2)),$((s / 2)) $((s / 2)),$((s / 8))" \
            "$work/$name-$s.png"
        sources+=("$work/$name-$s.png")
    done
    convert "${sources[@]}" "$work/$name.ico"
    printf '1 ICON "%s"\n' "$work/$name.ico" > "$work/$name.rc"
    x86_64-w64-mingw32-windres "$work/$name.rc" -O coff -o "$work/$name.res.o"
    printf 'int main(void) { return 0; }\n' > "$work/main.c"
    x86_64-w64-mingw32-gcc -O2 -o "$work/$name.exe" "$work/main.c" "$work/$name.res.o"
}
[ -e "$work/full.exe" ] || make_exe full 16 24 32 48 64 128 256
[ -e "$work/small.exe" ] || make_exe small 16 32 48
[ -e "$work/single.exe" ] || make_exe single 32
exes=("$work/full.exe" "$work/small.exe" "$work/single.exe")
if [ -e "$win_build/stowly.exe" ]; then
    exes+=("$win_build/stowly.exe")
else
    echo "(no $win_build/stowly.exe: build it with scripts/build-windows.sh to include it)"
fi

# The PowerShell route gets a real PowerShell where one is installed.
pwsh=$(command -v pwsh || echo "$HOME/.dotnet/tools/pwsh")
if [ -x "$pwsh" ]; then
    printf '#!/bin/sh\nNO_COLOR=1 exec "%s" "$@"\n' "$pwsh" > "$work/bin/powershell.exe"
    chmod +x "$work/bin/powershell.exe"
fi

echo "== in the host (what the page's calls cost) =="
PATH="$work/bin:$PATH" "$build/host/bench/icon_bench" "${exes[@]}"

now_ns() { date +%s%N; }
per_call_ms() {  # the mean of $rounds runs of COMMAND..., in milliseconds
    local start end
    start=$(now_ns)
    for _ in $(seq "$rounds"); do "$@" >/dev/null; done
    end=$(now_ns)
    awk -v ns=$((end - start)) -v n="$rounds" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
}
# ImageMagick as Debian installs it, not any wrapper earlier on PATH.
convert_bin=/usr/bin/convert
[ -x "$convert_bin" ] || convert_bin=$(command -v convert)
echo
echo "== one process per icon, 128 pixels, mean of $rounds =="
for name in full small single; do
    ours=$(per_call_ms "$build/stowly" --invoke exe_icon "{\"path\":\"$work/$name.exe\",\"size\":128}")
    reference=$(per_call_ms "$convert_bin" "$work/$name.ico[-1]" -resize 128x128 png:-)
    printf '%-8s stowly --invoke exe_icon: %6s ms   convert ICO -resize 128x128 png:-: %6s ms   ratio %s\n' \
        "$name" "$ours" "$reference" "$(awk -v a="$ours" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')"
done
