#!/usr/bin/env bash
# Cross-builds the Windows executable and its zip with mingw-w64, then runs the host's tests
# and the executable itself under Wine.
# usage: scripts/build-windows.sh [BUILD_DIR]     (default: build-win/ in the repository)
# Prints one line per check and "N passed, N failed" at the end; exits 1 when anything failed
# (a build failure included, or a Wine run that outlived its time limit), 0 otherwise.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
mkdir -p "$build" && build=$(cd "$build" && pwd)
passed=0 failed=0

check() {  # check NAME COMMAND...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
finish() {
    # Let this prefix's Wine server end on its own before we report.
    [ -n "${WINEPREFIX:-}" ] && wineserver -w 2>/dev/null
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTOWLY_DEVELOPMENT_PATHS=OFF \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_TOOLCHAIN_FILE="$root/host/cmake/mingw-w64.cmake" -DSTOWLY_TESTS=ON >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    check "configure the Windows build" false
    finish
fi
if ! cmake --build "$build"; then
    check "build the Windows executable, zip and tests" false
    finish
fi
check "build the Windows executable, zip and tests" true

if ! command -v wine >/dev/null || ! command -v node >/dev/null; then
    check "wine and node are installed (scripts/setup.sh installs them)" false
    finish
fi

# Wine in a prefix of its own, without the .NET and HTML add-ons it would offer to install.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "preparing the Wine prefix (first run only)"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# Windows are made, sized and shown without any display: the window tests need no X server.
if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver --wait
fi

# Every test program, each in one Wine process; GoogleTest prints its own summary.
while IFS= read -r program; do
    name=$(basename "$program" .exe)
    log=$build/$name.log
    (cd "$(dirname "$program")" && timeout -k 10 600 wine "$program" --gtest_brief=1) >"$log" 2>&1
    status=$?
    grep -E '^\[  (PASSED|FAILED) |^\[  FAILED  \]|^\[==========\]' "$log" | sed "s/^/$name: /"
    [ $status -eq 0 ] || { grep -E -B5 'Failure|FAILED' "$log" | head -n 60; }
    check "$name under Wine" test $status -eq 0
done < <(find "$build" -name '*_tests.exe' -not -path '*/wineprefix/*' | sort)

# The page's side of the bridge, against a stand-in for the web view's message channel.
node --test "$root/host/tests/windows/bridge_script.test.mjs" >"$build/bridge_script.log" 2>&1
status=$?
grep -E '^# (pass|fail) ' "$build/bridge_script.log" | sed 's/^/bridge script: /'
[ $status -eq 0 ] || grep -E -A12 '^not ok' "$build/bridge_script.log" | head -n 60
check "the bridge script's promises and events" test $status -eq 0

# Runs stowly.exe with its time limit while a helper presses OK on the message box it shows,
# whose text lands in $build/$1.box.  usage: run_answered NAME DIR [ARGS...]; sets $status
run_answered() {
    local name=$1 dir=$2; shift 2
    (cd "$build/tests" && timeout -k 10 70 wine ./dialog_answerer.exe Stowly 60 >"$build/$name.box" 2>&1) &
    local answerer=$!
    (cd "$dir" && timeout -k 10 60 wine ./stowly.exe "$@" >"$build/$name.out" 2>"$build/$name.err")
    status=$?
    wait "$answerer"
}
runtime_address='https://developer.microsoft.com/microsoft-edge/webview2/'

# There is no web view runtime under Wine: the executable must say so and end with 101.
stowly=$build/stowly.exe
run_answered no-runtime "$build"
check "stowly.exe without a web view runtime exits 101 (got $status)" test $status -eq 101
check "and says why on standard error: $(head -n 1 "$build/no-runtime.err")" \
    grep -q '^error while running Stowly: the Microsoft Edge WebView2 runtime is not installed: ' "$build/no-runtime.err"
check "and in a message box that names the problem: $(tr -d '\r' <"$build/no-runtime.box" | tr '\n' ' ')" \
    grep -q 'WebView2 runtime is not installed' "$build/no-runtime.box"
check "and the address where the runtime can be installed" grep -qF "$runtime_address" "$build/no-runtime.box"

# With a loader that finds a runtime which then fails to start: the window is made, the answer
# arrives through the message loop, and the process still ends with 101 and the reason.
run_answered stand-in "$build/stand-in-runtime"
check "stowly.exe whose web view fails to start exits 101 (got $status)" test $status -eq 101
check "and says why: $(grep '^error' "$build/stand-in.err" | tr -d '\r')" \
    grep -q '^error while running Stowly: cannot start the web view: .* (os error 5)' "$build/stand-in.err"
check "and shows it: $(tr -d '\r' <"$build/stand-in.box" | head -n 1)" grep -q 'cannot start the web view' "$build/stand-in.box"
check "the web view keeps its data in the per-user folder: $(grep 'data folder' "$build/stand-in.err" | tr -d '\r')" \
    grep -q 'data folder .*\\AppData\\Local\\com\.tarnwick\.stowly\\webview' "$build/stand-in.err"
check "the loader is unloaded only after COM has ended: $(grep 'unloaded' "$build/stand-in.err" | tr -d '\r')" \
    grep -q 'stand-in: unloaded after COM ended' "$build/stand-in.err"

# A loader that refuses at once, before any answer through the message loop.
STOWLY_STAND_IN=refuse run_answered refused "$build/stand-in-runtime"
check "stowly.exe whose loader refuses at once exits 101 (got $status)" test $status -eq 101
check "and shows why in a message box: $(tr -d '\r' <"$build/refused.box" | head -n 1)" \
    grep -q 'cannot start the web view' "$build/refused.box"

# A file dropped on the program is ignored with a note; the window opens, and closing it while
# the web view is still being made ends the program normally, without a message box.
(cd "$build/stand-in-runtime" && STOWLY_STAND_IN=close-early timeout -k 10 60 \
    wine ./stowly.exe 'C:\Users\me\Desktop\saves.json' >/dev/null 2>"$build/close-early.err")
status=$?
check "stowly.exe closed before its web view exists exits 0 (got $status: $(grep '^error' "$build/close-early.err" | tr -d '\r'))" \
    test $status -eq 0
check "an unknown argument is ignored with a note: $(grep 'argument' "$build/close-early.err" | tr -d '\r')" \
    grep -qF 'ignoring unknown argument: C:\Users\me\Desktop\saves.json' "$build/close-early.err"

# The per-monitor DPI calls are newer than the oldest Windows 10: they are looked up at run
# time, so an older system starts the program (and reaches the message above) instead of
# refusing to load it.
newer=$(x86_64-w64-mingw32-objdump -p "$stowly" | grep -oE 'GetDpiFor[A-Za-z]*|[A-Za-z]*ForDpi|SetProcessDpiAwarenessContext' | sort -u | tr '\n' ' ')
check "stowly.exe imports no per-monitor DPI call (${newer:-none})" test -z "$newer"

# Commands run without a window and answer on standard output.
version=$(cd "$build" && timeout -k 10 60 wine "$stowly" --version 2>/dev/null | tr -d '\r')
check "stowly.exe --version prints \"Stowly 1.0.0\" (got \"$version\")" test "$version" = "Stowly 1.0.0"
(cd "$build" && timeout -k 10 60 wine "$stowly" --invoke List_Dir '{}' >/dev/null 2>"$build/invoke.err")
status=$?
check "stowly.exe --invoke with an unknown command exits 1 with its error" \
    test $status -eq 1 -a "$(tr -d '\r' <"$build/invoke.err")" = "Command List_Dir not found"

listing=$(cd "$build" && timeout -k 10 60 wine "$stowly" --invoke list_dir '{"path": "resources"}' 2>"$build/invoke.err" | tr -d '\r')
check "stowly.exe --invoke list_dir answers with the folder's JSON (got $listing)" \
    test "$listing" = '{"dirs":[],"files":["stowly-scan.ps1"]}'

# Arguments reach the commands as UTF-8 whatever their characters (Wine reads its own command
# line in the locale's encoding, hence the UTF-8 locale).
mkdir -p "$build/invoke-tést" && printf 'ok' >"$build/invoke-tést/ünï 🎮.txt"
text=$(cd "$build" && LC_ALL=C.UTF-8 timeout -k 10 60 wine "$stowly" --invoke read_text '{"path": "invoke-tést\\ünï 🎮.txt"}' 2>&1 | tr -d '\r')
check "stowly.exe --invoke read_text takes a path beyond ASCII (got $text)" test "$text" = '"ok"'

# The zip holds what a user needs to run the application, at the places it looks for them.
zip=$(ls "$build"/stowly-*-windows-x64.zip 2>/dev/null | head -n 1)
contents=$(unzip -Z1 "$zip" 2>/dev/null | sort | tr '\n' ' ')
check "the zip holds stowly.exe, WebView2Loader.dll and resources/stowly-scan.ps1 (${zip##*/}: $contents)" \
    test "$contents" = "WebView2Loader.dll resources/stowly-scan.ps1 stowly.exe "

# Nothing in the packaged program points back into this checkout: a path of the build machine
# would be looked up on the user's PC (C:\home\…), in a folder any local user can create.
packaged=$build/packaged-stowly.exe
unzip -p "$zip" stowly.exe >"$packaged" 2>/dev/null
found=$(grep -aoF -e "$root" -e "${root//\//\\}" "$packaged" | sort -u | head -n 3 | tr '\n' ' ')
check "the packaged stowly.exe holds no path of this checkout ($root)${found:+: found $found}" \
    test -s "$packaged" -a -z "$found"
# And, run from a folder without its scanner, it says so instead of finding the checkout's copy
# through Wine's view of this machine's root folder.
rm -rf "$build/no-scanner" && mkdir -p "$build/no-scanner" && cp "$packaged" "$build/no-scanner/stowly.exe"
error=$(cd "$build/no-scanner" && timeout -k 10 60 wine ./stowly.exe --invoke scan_pc 2>&1 >/dev/null | tr -d '\r')
check "the packaged stowly.exe without its scanner answers: $error" \
    grep -q '^scanner script not found at .*\\no-scanner\\resources\\stowly-scan\.ps1$' <<<"$error"

finish
