#!/bin/sh
# Every command black-box through `stowly --invoke`, with stand-in programs on PATH that
# record their arguments. Usage: invoke_test.sh BUILD_DIR
set -u
stowly="$1/stowly"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/Game/Sub" "$work/cache" "$work/data/applications" "$work/no-system-data"
# The scan cases run the PowerShell scanner through stand-ins.
export STOWLY_SCAN=powershell PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/no-system-data"
# Steam is installed on this desktop: a program handles its links. No other launcher is.
printf '[Desktop Entry]\nType=Application\nName=Steam\nExec=/bin/true %%u\nMimeType=x-scheme-handler/steam;\n' \
    > "$work/data/applications/steam.desktop"
printf '[MIME Cache]\nx-scheme-handler/steam=steam.desktop;\n' > "$work/data/applications/mimeinfo.cache"
failures=0

stand_in() {  # name, body
    printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s/%s.args.tmp"\nmv "%s/%s.args.tmp" "%s/%s.args"\n%s\n' \
        "$work" "$1" "$work" "$1" "$work" "$1" "$2" > "$work/bin/$1"
    chmod +x "$work/bin/$1"
}

# expect NAME EXIT-STATUS STDOUT STDERR JSON-ARGS
expect() {
    out=$("$stowly" --invoke "$1" "$5" 2>"$work/err"); status=$?
    err=$(cat "$work/err")
    if [ "$status" != "$2" ] || [ "$out" != "$3" ] || [ "$err" != "$4" ]; then
        printf 'FAIL %s %s\n  status %s (wanted %s)\n  stdout %s\n  wanted %s\n  stderr %s\n  wanted %s\n' \
            "$1" "$5" "$status" "$2" "$out" "$3" "$err" "$4"
        failures=$((failures + 1))
    fi
}

printf 'hello' > "$work/tree/Game/b.txt"
printf 'x' > "$work/tree/Game/A.txt"
head -c 2048 /dev/zero > "$work/tree/Game/Game.exe"
head -c 10 /dev/zero > "$work/tree/Game/Sub/setup.exe"
ln -s "$work/tree/Game" "$work/tree/Game/loop"
touch -d '2020-01-02 03:04:05.678 UTC' "$work/tree/Game/b.txt" "$work/tree/Game/A.txt" "$work/tree/Game/Game.exe" "$work/tree/Game/Sub/setup.exe"

expect list_dir 0 '{"dirs":["Sub"],"files":["A.txt","b.txt","Game.exe"]}' '' "{\"path\":\"$work/tree/Game\"}"
expect list_dir 1 '' "$work/nope: No such file or directory (os error 2)" "{\"path\":\"$work/nope\"}"
expect read_text 0 '"hello"' '' "{\"path\":\"$work/tree/Game/b.txt\"}"
expect read_image 0 '"data:image/jpeg;base64,aGVsbG8="' '' "{\"path\":\"$work/tree/Game/b.txt\"}"
expect measure_dir 0 '{"bytes":2064,"files":4,"lastModifiedMs":1577934245678}' '' "{\"path\":\"$work/tree/Game\"}"
expect list_exes 0 "[{\"name\":\"Game.exe\",\"path\":\"$work/tree/Game/Game.exe\",\"bytes\":2048}]" '' "{\"path\":\"$work/tree\"}"

# The host reads icons itself: a file without one answers "no icon" and starts nothing.
stand_in powershell.exe 'echo iVBORw0K'
rm -f "$work/powershell.exe.args"
expect exe_icon 1 '' 'no icon' "{\"path\":\"$work/tree/Game/Game.exe\",\"size\":8}"
[ ! -e "$work/powershell.exe.args" ] || { echo "FAIL exe_icon: PowerShell was started"; failures=$((failures + 1)); }
expect exe_icon 1 '' "$work/tree/Game: not a file" "{\"path\":\"$work/tree/Game\"}"

stand_in powershell.exe 'echo 1'
expect process_running 0 'true' '' '{"names":["Battle.net"]}'
expect process_running 0 'false' '' "{\"names\":[\"evil'name\"]}"

stand_in rundll32.exe ''
expect launch_game 0 '"Opened steam://rungameid/220"' '' '{"spec":{"kind":"uri","target":"steam://rungameid/220","args":null,"cwd":null}}'
expect launch_game 1 '' 'No program is set up to open uplay: links' '{"spec":{"kind":"uri","target":"uplay://launch/1/0"}}'
expect launch_game 1 '' 'refusing to open file: links' '{"spec":{"kind":"uri","target":"file:///bin/sh"}}'
expect launch_game 1 '' 'unknown launch kind Exe' '{"spec":{"kind":"Exe","target":"x"}}'
stand_in powershell.exe ''
expect launch_game 0 "\"Started $work/tree/Game/Game.exe\"" '' "{\"spec\":{\"kind\":\"exe\",\"target\":\"$work/tree/Game/Game.exe\",\"args\":\"  \",\"cwd\":null}}"
stand_in powershell.exe 'echo 0'
expect uninstall_game 0 '"Windows Installer finished"' '' '{"spec":{"kind":"cmd","target":"MsiExec.exe /X{1A2B3C4D-0000-1111-2222-ABCDEF012345}","args":null,"cwd":null}}'
tail -n 1 "$work/powershell.exe.args" | grep -qxF "\$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList '/x {1A2B3C4D-0000-1111-2222-ABCDEF012345}' -Wait -PassThru -ErrorAction Stop; \$p.ExitCode" || {
    echo "FAIL uninstall_game: Windows Installer command"; failures=$((failures + 1)); }
stand_in powershell.exe 'echo 1602'
expect uninstall_game 1 '' 'Windows Installer: the removal was cancelled' '{"spec":{"kind":"cmd","target":"MsiExec.exe /X{1A2B3C4D-0000-1111-2222-ABCDEF012345}","args":null,"cwd":null}}'
expect uninstall_game 1 '' 'bad package name' '{"spec":{"kind":"appx","target":"a b"}}'

stand_in powershell.exe 'cmd=$(for a in "$@"; do last="$a"; done; printf "%s" "$last")
report=$(printf "%s" "$cmd" | sed -e "s/.* -OutFile '"'"'\(.*\)'"'"' -NoClipboard -FindOnly\$/\1/")
echo "Steam: 1 game"; echo; printf "{}" > "$report"'
expect scan_pc 0 '"{}"' 'scan-line "Steam: 1 game"
scan-line ""' ''
[ -z "$(ls "$work/cache/com.tarnwick.stowly")" ] || { echo "FAIL scan_pc left its report behind"; failures=$((failures + 1)); }
# Headless, no scan runs beside it: nothing to stop.
expect stop_scan 0 'null' '' '{}'

# The real scanner on the sample PC, through its stand-in for Windows PowerShell writing in code
# page 850 as Windows PowerShell does when its output is redirected: the accented title reaches
# its scan-line as text, and the report (written as UTF-8) names it too.
sample_bin=$(cd "$(dirname "$0")/../../../scanner/sample-pc/bin" && pwd)
out=$(PATH="$sample_bin:$PATH" STOWLY_SAMPLE_PC="$work/sample-pc" STOWLY_DRIVES="$work/sample-pc/drives" STOWLY_SAMPLE_OEM_CODE_PAGE=850 \
    "$stowly" --invoke scan_pc 2>"$work/err"); status=$?
title='Caf\303\251 D\303\251tective\302\256'
line=$(printf 'scan-line "      1.1 GB  %b   [registry: GOG.com\\\\Games]"' "$title")
[ "$status" = 0 ] && grep -qxF "$line" "$work/err" && printf '%s' "$out" | grep -qF "$(printf '%b' "$title")" || {
    printf 'FAIL scan_pc on the sample PC in code page 850: status %s, no line %s in\n%s\n' "$status" "$line" "$(cat "$work/err")"
    failures=$((failures + 1)); }

# The host measures what the scanner found: its report is the one the script writes when it
# measures by itself, run by hand on the same sample PC, member for member and game for game (all
# but the moment each was written).
scanner_dir=$(cd "$(dirname "$0")/../../../scanner" && pwd)
PATH="$sample_bin:$PATH" STOWLY_SAMPLE_PC="$work/sample-pc" powershell.exe -NoProfile -NonInteractive -Command \
    "Set-Location -LiteralPath '$scanner_dir'; & '.\stowly-scan.ps1' -OutFile '$work/by-hand.json' -NoClipboard" >/dev/null 2>&1
printf '%s' "$out" > "$work/by-host.json"
node -e '
const fs = require("fs");
const byHand = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
const byHost = JSON.parse(JSON.parse(fs.readFileSync(process.argv[2], "utf8")));
const games = (r) => r.locations.flatMap((l) => l.games);
if (!games(byHand).some((g) => g.bytes > 0 && g.lastModified)) throw new Error("the sample PC measured nothing by hand");
if ("measured" in byHost) throw new Error("the host left measured in the report");
delete byHand.generatedAt; delete byHost.generatedAt;
const a = games(byHand), b = games(byHost);
a.forEach((g, i) => { if (JSON.stringify(g) !== JSON.stringify(b[i])) throw new Error(`by hand ${JSON.stringify(g)}\nby host ${JSON.stringify(b[i])}`); });
if (JSON.stringify(byHand) !== JSON.stringify(byHost)) throw new Error("the reports differ outside the games");
' "$work/by-hand.json" "$work/by-host.json" || { echo "FAIL scan_pc: the host's measured report is not the script's own"; failures=$((failures + 1)); }

# A host that dies takes its scanner with it.
stand_in powershell.exe "echo \$\$ > '$work/scanner.pid'; exec sleep 1000"
"$stowly" --invoke scan_pc 2>/dev/null & host=$!
for _ in $(seq 100); do [ -s "$work/scanner.pid" ] && break; sleep 0.05; done
kill -9 "$host"; wait "$host" 2>/dev/null
scanner=$(cat "$work/scanner.pid" 2>/dev/null)
gone=no
for _ in $(seq 100); do
    if [ -z "$scanner" ] || ! kill -0 "$scanner" 2>/dev/null || grep -q '^State:.*Z' "/proc/$scanner/status" 2>/dev/null; then gone=yes; break; fi
    sleep 0.05
done
[ -n "$scanner" ] && [ "$gone" = yes ] || { echo "FAIL scan_pc: the scanner ran on after the host died"; failures=$((failures + 1)); kill -9 "$scanner" 2>/dev/null; }

# Folders: shown through the desktop's handler for folders, moved to the trash of this desktop
# (XDG_DATA_HOME above), never loading the window toolkit.
stand_in files-stand-in ''
printf '[Desktop Entry]\nType=Application\nName=Files\nExec=%s %%u\nMimeType=inode/directory;\n' "$work/bin/files-stand-in" \
    > "$work/data/applications/files.desktop"
printf 'inode/directory=files.desktop;\n' >> "$work/data/applications/mimeinfo.cache"
mkdir -p "$work/tree/Shown"
expect open_folder 0 'null' '' "{\"path\":\"$work/tree/Shown\"}"
for _ in $(seq 50); do [ -e "$work/files-stand-in.args" ] && break; sleep 0.1; done
# GIO hands a local folder to its handler as a plain path.
grep -qxF "$work/tree/Shown" "$work/files-stand-in.args" 2>/dev/null || {
    echo "FAIL open_folder: the folder's handler got $(cat "$work/files-stand-in.args" 2>/dev/null)"; failures=$((failures + 1)); }
expect open_folder 1 '' "Not an existing folder: $work/tree/Game/b.txt" "{\"path\":\"$work/tree/Game/b.txt\"}"
# Only a leftover that still has the size the check measured (4 bytes in 1 file) is moved.
left="$work/tree/steamapps/common/Left over"
mkdir -p "$left/save"
printf 'slot' > "$left/save/1.sav"
expect recycle_path 1 '' "Refusing to move $left without the size the check measured (bytes and files), as nothing shows it is still the folder the check saw; nothing was moved" "{\"path\":\"$left\"}"
expect recycle_path 1 '' "$left changed since the check: now 4 B in 1 file, then 3 B in 1 file; nothing was moved" "{\"path\":\"$left\",\"bytes\":3,\"files\":1}"
LD_DEBUG=libs "$stowly" --invoke recycle_path "{\"path\":\"$left\",\"bytes\":4,\"files\":1}" >"$work/out" 2>"$work/libs"
grep -qxF '{"movedTo":"the trash"}' "$work/out" || { echo "FAIL recycle_path: $(cat "$work/out")"; failures=$((failures + 1)); }
[ -f "$work/data/Trash/files/Left over/save/1.sav" ] && [ ! -e "$left" ] || {
    echo "FAIL recycle_path: the folder is not in the trash"; failures=$((failures + 1)); }
! grep -q 'libgtk\|libwebkit' "$work/libs" || { echo "FAIL recycle_path loaded the window toolkit"; failures=$((failures + 1)); }
expect recycle_path 1 '' "Refusing to move a path with a \"..\" part: $work/tree/Game/.." "{\"path\":\"$work/tree/Game/..\",\"bytes\":0,\"files\":0}"
expect recycle_path 1 '' 'invalid args `bytes` for command `recycle_path`: invalid type: string "4", expected a whole number' "{\"path\":\"$left\",\"bytes\":\"4\",\"files\":1}"

# Without HOME there is no folder of the user's own: the window refuses to start, before it
# writes anything (into the shared temporary folder, say) or opens the display.
out=$(env -u HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY \
    TMPDIR="$work/tmp" "$stowly" 2>&1); status=$?
[ "$status" = 101 ] && [ "$out" = "error while running Stowly: HOME is not set (nor XDG_CONFIG_HOME), so there is no folder of your own to keep Stowly's library and window in; start Stowly from your desktop session, or set HOME to your home folder" ] || {
    printf 'FAIL start without HOME: status %s: %s\n' "$status" "$out"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "all --invoke cases passed"
exit "$failures"
