#!/usr/bin/env bash
# The desktop host's whole scan (`stowly --invoke scan_pc`: Windows PowerShell's stand-in running
# the real scanner with -FindOnly, then the host measuring every game folder) of a generated PC of
# Steam games, against `du -sb` of the same game folders in the same run, on warm caches. Prints
# the growth table (60,000, 600,000 and 2,000,000 files by default) and, for the middle row, the
# scanner measuring by itself as it does when run by hand. Not a test: run it by hand after an
# optimised build; the goal on Linux is a ratio of at most 1.0 at 300 games of 2,000 files.
#   [GAMES="30 300 1000"] [FILES=2000] [RUNS=3] bench/host-scan.sh [build folder] [work folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-${TMPDIR:-/tmp}/stowly-host-scan-bench}
stowly="$build/stowly"
runs=${RUNS:-3}
per_game=${FILES:-2000}
export PATH="$root/scanner/sample-pc/bin:$HOME/.dotnet/tools:$PATH"
[ -x "$stowly" ] || { echo "build first: $stowly not found" >&2; exit 1; }

. "$root/bench/timing.sh"

# A PC with half its games in Steam's own library on C: and half in a second library on D:, each
# with its app manifest, and 200 other programs' uninstall entries; every game holds 20 folders
# of (files / 20) files of ten sizes.
make_pc() {  # folder, games
    local pc=$1 games=$2
    [ -e "$pc/.complete-2" ] && return
    rm -rf "$pc"; mkdir -p "$pc"
    pwsh -NoProfile -NonInteractive -Command "
        Import-Module '$root/scanner/tests/harness/FixturePC.psm1'
        \$steam = 'C:\\Program Files (x86)\\Steam'
        \$files = @{ (\$steam + '\\steamapps\\libraryfolders.vdf') = ('\"libraryfolders\"' + [char]10 + '{' + [char]10 +
            '  \"0\" { \"path\" \"C:\\\\Program Files (x86)\\\\Steam\" }' + [char]10 + '  \"1\" { \"path\" \"D:\\\\SteamLibrary\" }' + [char]10 + '}') }
        for (\$i = 1; \$i -le $games; \$i++) {
            \$lib = if (\$i % 2) { \$steam } else { 'D:\\SteamLibrary' }
            \$id = 100000 + \$i
            \$files[(\$lib + '\\steamapps\\appmanifest_' + \$id + '.acf')] = ('\"AppState\"' + [char]10 + '{' + [char]10 +
                '  \"appid\" \"' + \$id + '\"' + [char]10 + '  \"name\" \"Game ' + \$i + '\"' + [char]10 +
                '  \"installdir\" \"Game' + \$i + '\"' + [char]10 + '  \"StateFlags\" \"4\"' + [char]10 + '}')
        }
        # A PC also lists its other programs among its uninstall entries: 200 here, each of which
        # the scan reads and matches against the game folders.
        \$registry = @{ 'HKCU:\\Software\\Valve\\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
        for (\$i = 1; \$i -le 200; \$i++) {
            \$registry['HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool' + \$i] = @{
                DisplayName = 'Tool ' + \$i; Publisher = 'Tools Inc.'; InstallLocation = 'C:\\Program Files\\Tool ' + \$i
                UninstallString = '"C:\\Program Files\\Tool ' + \$i + '\\uninstall.exe"' }
        }
        \$null = New-FixturePC -Path '$pc' -Machine @{
            Drives = 'C', 'D'
            Registry = \$registry
            Files = \$files
        }" >/dev/null
    local i lib per_folder=$(( per_game / 20 ))
    for i in $(seq 1 "$games"); do
        if (( i % 2 )); then lib="$pc/drives/C/Program Files (x86)/Steam"; else lib="$pc/drives/D/SteamLibrary"; fi
        mkdir -p "$lib/steamapps/common/Game$i"/d{00..19}
        printf '%s\n' "$lib/steamapps/common/Game$i"
    done > "$pc/games.txt"
    for f in $(seq 0 $(( per_folder - 1 ))); do
        sed "s|\$|/d__/f$f.bin|" "$pc/games.txt" | while IFS= read -r pattern; do
            for d in $(seq -w 0 19); do printf '%s\n' "${pattern/d__/d$d}"; done
        done | tr '\n' '\0' | xargs -0 truncate -s $(( (f % 10) * 997 + 13 ))
    done
    # The stand-in rebuilds its PC when the sample's module is newer than the machine file.
    touch "$pc/machine.json" "$pc/.complete-2"
}

host_scan() { STOWLY_SCAN=powershell STOWLY_SAMPLE_PC="$1" STOWLY_DRIVES="$1/drives" "$stowly" --invoke scan_pc; }
du_games() { tr '\n' '\0' < "$1/games.txt" | xargs -0 du -sb; }
script_alone() {  # folder [-FindOnly]
    local pc=$1
    STOWLY_SAMPLE_PC="$pc" powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command \
        "Set-Location -LiteralPath '$root/scanner'; & '.\\stowly-scan.ps1' -OutFile '$pc/by-hand.json' -NoClipboard ${2:-}"
}

echo "start-up of the stand-in PowerShell and the scanner included in every scan below"
printf '\n%9s %7s %12s %10s %8s %12s\n' files games "host scan" "du -sb" ratio "ms/1k files"
middle=
for games in ${GAMES:-30 300 1000}; do
    pc="$work/pc-$games"
    make_pc "$pc" "$games"
    files=$(( games * per_game ))
    du_games "$pc" >/dev/null  # warm the caches
    answer=$(host_scan "$pc" 2>/dev/null)
    counted=$(printf '%s' "$answer" | node -e 'let t="";process.stdin.on("data",(d)=>(t+=d)).on("end",()=>{const r=JSON.parse(JSON.parse(t));console.log(r.locations.flatMap((l)=>l.games).reduce((n,g)=>n+g.files,0))})')
    [ "$counted" = "$files" ] || { echo "the host's scan counted $counted files of $files in $pc" >&2; exit 1; }
    du_ms=$(best_of du_games "$pc")
    ours_ms=$(best_of host_scan "$pc")
    printf '%9s %7s %9s ms %7s ms %8s %12s\n' "$files" "$games" "$ours_ms" "$du_ms" "$(ratio "$ours_ms" "$du_ms")" \
        "$(awk -v a="$ours_ms" -v n="$files" 'BEGIN { printf "%.2f", a * 1000 / n }')"
    [ "$games" = 300 ] && middle=$pc
done
echo "(ratio = the host's whole scan / du -sb of the same game folders, best of $runs warm runs.)"
if [ -n "$middle" ]; then
    alone=$(best_of script_alone "$middle")
    echo
    echo "the scanner measuring by itself (as run by hand), 300 games: ${alone} ms, $(ratio "$alone" "$(best_of du_games "$middle")") x du -sb"
    # Where the host's scan spends its time: the scanner finding, and PowerShell's start alone.
    echo "of the host's scan, the scanner finding alone (-FindOnly): $(best_of script_alone "$middle" -FindOnly) ms;" \
        "the stand-in PowerShell starting and ending: $(best_of env STOWLY_SAMPLE_PC="$middle" powershell.exe -NoProfile -Command 1) ms"
fi
