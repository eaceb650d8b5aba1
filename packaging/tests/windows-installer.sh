#!/usr/bin/env bash
# Tries the Windows installer under Wine, in a prefix made for this run inside a build folder:
# a silent install, what it leaves (the files, the uninstall entry, the Start-menu shortcut),
# the installed program answering a command, the refusal while Stowly runs, an upgrade from an
# older version that keeps the user's data, silent uninstalls that leave nothing behind, the
# last page with and without the web view runtime, and the uninstaller's question about the data.
# usage: packaging/tests/windows-installer.sh PACKAGE_DIR WORK_DIR
#   PACKAGE_DIR holds the installer and the zip (scripts/release.sh's output folder); the Wine
#   prefix and everything else this run makes go into WORK_DIR/stowly-installer-test, made anew.
# Prints one line per check and "N passed, N failed"; exits 1 when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
packages=$(cd "${1:?usage: windows-installer.sh PACKAGE_DIR WORK_DIR}" && pwd)
work=${2:?usage: windows-installer.sh PACKAGE_DIR WORK_DIR}
version=$(sed -n 's/^project(stowly VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$packages/stowly-$version-windows-x64-setup.exe
zip=$packages/stowly-$version-windows-x64.zip
passed=0 failed=0
check() {  # check NAME COMMAND...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
finish() {
    [ -n "${WINEPREFIX:-}" ] && timeout -k 5 60 wineserver -w 2>/dev/null
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

check "the installer ${setup##*/} and the zip ${zip##*/} were built" test -f "$setup" -a -f "$zip"
[ -f "$setup" ] && [ -f "$zip" ] || finish

# A prefix of its own, made fresh, without a display, and without Wine's menu builder, which
# would copy every Start-menu shortcut into this machine's desktop menus.
mkdir -p "$work" && work=$(cd "$work" && pwd)/stowly-installer-test
rm -rf "$work" && mkdir "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
timeout -k 10 300 wineboot --init >/dev/null 2>&1
timeout -k 10 120 wineserver --wait
# Wine links the profile's Desktop, Documents and such to the Unix home; nothing here may
# reach it, so they become plain folders of the prefix.
find "$WINEPREFIX/drive_c/users" -type l | while IFS= read -r link; do rm "$link" && mkdir "$link"; done
timeout -k 10 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
timeout -k 10 60 wineserver --wait

w() { timeout -k 10 "$@"; }  # w SECONDS wine ...: every Wine run has a time limit
winpath() { w 30 wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
local_win=$(winpath '%LOCALAPPDATA%')
roaming_win=$(winpath '%APPDATA%')
local_unix=$(w 30 winepath -u "$local_win" 2>/dev/null)
roaming_unix=$(w 30 winepath -u "$roaming_win" 2>/dev/null)
check "the prefix has its per-user folders ($local_win, $roaming_win)" \
    test -d "$local_unix" -a -d "$roaming_unix" -a "${local_unix#"$WINEPREFIX"}" != "$local_unix"
instdir=$local_unix/Programs/Stowly
instdir_win="$local_win\\Programs\\Stowly"
shortcut=$roaming_unix/Microsoft/Windows/Start\ Menu/Programs/Stowly.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Stowly'

value() {  # value NAME: one value of the uninstall entry, as "TYPE DATA"
    w 30 wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}
# reg answers a missing key with exit code 1 and a note on standard output.
entry_gone() { grep -q 'Unable to find the specified registry key' <<<"$(w 30 wine reg query "$key" 2>/dev/null)"; }
installed_files() { (cd "$instdir" 2>/dev/null && find . -type f | sort | tr '\n' ' '); }
program_files="./WebView2Loader.dll ./resources/stowly-scan.ps1 ./stowly.exe ./uninstall.exe "

# The zip's files, which the installer must carry unchanged.
unzip -q -d "$work/zip" "$zip"

# ---- A silent install into the fresh prefix -------------------------------------------------
w 180 wine "$setup" /S
status=$?
check "a silent install exits 0 (got $status)" test $status -eq 0
check "it installs the program under %LOCALAPPDATA%\\Programs\\Stowly (found: $(installed_files))" \
    test "$(installed_files)" = "$program_files"
check "the installed stowly.exe is the zip's" cmp -s "$instdir/stowly.exe" "$work/zip/stowly.exe"

for expected in "DisplayName|REG_SZ Stowly" "DisplayVersion|REG_SZ $version" "Publisher|REG_SZ Tarnwick" \
        "DisplayIcon|REG_SZ $instdir_win\\stowly.exe,0" "InstallLocation|REG_SZ $instdir_win" \
        "UninstallString|REG_SZ \"$instdir_win\\uninstall.exe\"" \
        "QuietUninstallString|REG_SZ \"$instdir_win\\uninstall.exe\" /S"; do
    name=${expected%%|*} want=${expected#*|}
    got=$(value "$name")
    check "the uninstall entry's $name is $want (got ${got:-nothing})" test "$got" = "$want"
done
size=$(value EstimatedSize)
size_kb=$(( ${size#REG_DWORD } ))
actual_kb=$(du -sk "$instdir" | cut -f1)
check "its EstimatedSize is the install folder's size in KB (got $size_kb, the folder takes $actual_kb)" \
    test "${size%% *}" = REG_DWORD -a "$size_kb" -gt 0 -a "$size_kb" -le $((actual_kb + 8)) -a $((size_kb + 64)) -ge "$actual_kb"

link_target=$(strings -el "$shortcut" 2>/dev/null; strings "$shortcut" 2>/dev/null)
check "the Start-menu shortcut Stowly.lnk starts the installed program" grep -qiF "Programs\\Stowly\\stowly.exe" <<<"$link_target"

listing=$(w 60 wine "$instdir_win\\stowly.exe" --invoke list_dir "{\"path\": \"${instdir_win//\\/\\\\}\\\\resources\"}" 2>"$work/invoke.err" | tr -d '\r')
check "the installed stowly.exe --invoke list_dir answers (got ${listing:-$(tr -d '\r' <"$work/invoke.err")})" \
    test "$listing" = '{"dirs":[],"files":["stowly-scan.ps1"]}'

# ---- While Stowly runs, neither the installer nor the uninstaller goes ahead ----------------
# A program that sleeps, under the name the check looks for, from a folder outside the install.
mkdir -p "$work/running"
printf '#include <windows.h>\nint main(void) { Sleep(120000); return 0; }\n' >"$work/running/sleeper.c"
x86_64-w64-mingw32-gcc -O2 -o "$work/running/stowly.exe" "$work/running/sleeper.c"
(cd "$work/running" && exec timeout -k 5 120 wine ./stowly.exe) >/dev/null 2>&1 &
sleeper=$!
for _ in $(seq 1 30); do
    w 30 wine tasklist 2>/dev/null | grep -qi '^stowly.exe' && break
    sleep 1
done
printf 'planted' >"$instdir/resources/marker.txt"
w 120 wine "$setup" /S
status=$?
check "a silent install while stowly.exe runs gives up with exit code 2 (got $status)" test $status -eq 2
w 120 wine "$instdir_win\\uninstall.exe" /S "_?=$instdir_win"
status=$?
check "a silent uninstall while stowly.exe runs gives up with exit code 2 (got $status)" test $status -eq 2
check "and both left the installed program and its entry as they were" \
    test -f "$instdir/stowly.exe" -a -f "$instdir/uninstall.exe" -a "$(value DisplayVersion)" = "REG_SZ $version"
rm -f "$instdir/resources/marker.txt"
kill "$sleeper" 2>/dev/null
wait "$sleeper" 2>/dev/null
w 30 wine taskkill /f /im stowly.exe >/dev/null 2>&1

# ---- A silent uninstall: nothing of the program is left, the user's data is kept ------------
data=$local_unix/com.tarnwick.stowly
settings=$roaming_unix/com.tarnwick.stowly
plant() {
    mkdir -p "$data/webview/EBWebView/Default" "$settings"
    printf 'library' >"$data/webview/EBWebView/Default/planted.txt"
    printf '{"width":1400}' >"$settings/.window-state.json"
}
data_kept() { test "$(cat "$data/webview/EBWebView/Default/planted.txt" 2>/dev/null)" = library \
    -a "$(cat "$settings/.window-state.json" 2>/dev/null)" = '{"width":1400}'; }
uninstall_quietly() {  # runs the QuietUninstallString as the system would, and waits for it
    local command
    command=$(value QuietUninstallString)
    command=${command#REG_SZ }
    eval "w 120 wine $(sed 's/\\/\\\\/g' <<<"$command")"
    status=$?
    w 120 wineserver --wait
}
plant
uninstall_quietly
check "the QuietUninstallString exits 0 (got $status)" test $status -eq 0
check "a silent uninstall leaves no program files (found: $(installed_files))" test ! -e "$instdir"
check "and no uninstall entry" entry_gone
check "and no Start-menu shortcut" test ! -e "$shortcut"
check "and keeps the web view's data and the window state" data_kept

# ---- An upgrade from an older version keeps the user's data ---------------------------------
older=$work/stowly-0.9.0-windows-x64-setup.exe
makensis -V2 -DVERSION=0.9.0 -DSOURCE_DIR="$work/zip" -DICON="$root/host/icons/icon.ico" -DOUTFILE="$older" \
    "$root/packaging/windows/stowly.nsi" >"$work/makensis.log" 2>&1
check "an installer of version 0.9.0 is made from the same script" test -f "$older"
w 180 wine "$older" /S
check "version 0.9.0 installs silently (entry: $(value DisplayVersion))" test "$(value DisplayVersion)" = "REG_SZ 0.9.0"
plant
w 180 wine "$setup" /S
status=$?
check "installing $version over it exits 0 (got $status)" test $status -eq 0
check "the entry now names version $version (got $(value DisplayVersion))" test "$(value DisplayVersion)" = "REG_SZ $version"
check "there is one Stowly entry" test "$(w 30 wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r' | grep -ci 'Uninstall\\Stowly')" = 1
check "the program's files are the new version's (found: $(installed_files))" \
    test "$(installed_files)" = "$program_files" -a -n "$(cmp "$instdir/stowly.exe" "$work/zip/stowly.exe" && echo same)"
check "the upgrade kept the web view's data and the window state" data_kept

uninstall_quietly
check "a silent uninstall after the upgrade leaves no program files" test ! -e "$instdir"
check "and no uninstall entry" entry_gone
check "and keeps the user's data" data_kept

# ---- The last page's question: is the web view runtime installed? ---------------------------
# The installer's own check, in a program that writes its answer (1: missing) beside itself.
cat >"$work/probe.nsi" <<EOF
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "$work/probe.exe"
!include LogicLib.nsh
!include "$root/packaging/windows/webview2.nsh"
Section
  Call StowlyWebView2Missing
  Pop \$0
  FileOpen \$1 "\$EXEDIR\\probe.txt" w
  FileWrite \$1 \$0
  FileClose \$1
SectionEnd
EOF
makensis -V2 "$work/probe.nsi" >"$work/probe.log" 2>&1
check "the runtime check builds into a probe" test -f "$work/probe.exe"
client='Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
user_key="HKCU\\Software\\$client" machine_key="HKLM\\Software\\WOW6432Node\\$client"
runtime_case() {  # runtime_case WANT NAME [REG-ARGS...]: sets one value (or none) and asks
    local want=$1 name=$2; shift 2
    w 30 wine reg delete "$user_key" /f >/dev/null 2>&1
    w 30 wine reg delete "$machine_key" /f >/dev/null 2>&1
    [ $# -gt 0 ] && w 30 wine reg add "$@" /f >/dev/null 2>&1
    rm -f "$work/probe.txt"
    w 60 wine "$work/probe.exe"
    check "the runtime counts as missing=$want when $name (got $(cat "$work/probe.txt" 2>/dev/null))" \
        test "$(cat "$work/probe.txt" 2>/dev/null)" = "$want"
}
runtime_case 1 "nothing is registered"
runtime_case 0 "the user has version 131.0.2903.70" "$user_key" /v pv /d 131.0.2903.70
runtime_case 1 "the user's version is 0.0.0.0" "$user_key" /v pv /d 0.0.0.0
runtime_case 1 "the user's version is empty" "$user_key" /v pv /d ''
runtime_case 0 "the machine has version 131.0.2903.70" "$machine_key" /v pv /d 131.0.2903.70
runtime_case 1 "the machine's version is 0.0.0.0" "$machine_key" /v pv /d 0.0.0.0

# ---- The last page, as a user sees it, with and without the runtime -------------------------
# An install through its pages, with a helper that clicks Next, reads the last page's texts
# into $work/NAME.page, unticks "Start Stowly" and clicks Finish.
x86_64-w64-mingw32-gcc -O2 -municode -o "$work/setup_pages.exe" "$root/packaging/tests/setup_pages.c"
install_through_pages() {  # install_through_pages NAME; sets $status and $helper_status
    (w 150 wine "$work/setup_pages.exe" 'Stowly Setup' 120 >"$work/$1.page" 2>&1) &
    local helper=$!
    w 180 wine "$setup"
    status=$?
    wait "$helper"
    helper_status=$?
    w 60 wineserver --wait
}
shown() { grep -qxF "$2" <(tr -d '\r' <"$work/$1.page"); }  # shown NAME LINE
missing_text="Stowly needs the Microsoft Edge WebView2 runtime, which is not installed on this PC. Download and install the runtime from the link below, then start Stowly from the Start menu."
link_text="Download the Microsoft Edge WebView2 runtime"

w 30 wine reg delete "$user_key" /f >/dev/null 2>&1
w 30 wine reg delete "$machine_key" /f >/dev/null 2>&1
install_through_pages no-runtime
check "an install through its pages ends on its last page and exits 0 (installer $status, helper $helper_status)" \
    test "$status" -eq 0 -a "$helper_status" -eq 0
check "without the runtime the last page says it is missing" shown no-runtime "$missing_text"
check "and shows the link to its download page" shown no-runtime "$link_text"
check "and offers no \"Start Stowly\", which could only show the same message" shown no-runtime "[hidden] Start Stowly"

w 30 wine reg add "$user_key" /v pv /d 131.0.2903.70 /f >/dev/null 2>&1
install_through_pages runtime
check "with the runtime the install through its pages exits 0 (installer $status, helper $helper_status)" \
    test "$status" -eq 0 -a "$helper_status" -eq 0
check "and the last page says it is installed" shown runtime "Stowly is installed. Start it from the Start menu."
check "and hides the runtime's link" shown runtime "[hidden] $link_text"
check "and offers \"Start Stowly\"" shown runtime "[checked] Start Stowly"

# ---- An uninstall through its pages asks before removing the user's data --------------------
uninstall_through_pages() {  # uninstall_through_pages NAME yes|no; sets $status and $helper_status
    (w 150 wine "$work/setup_pages.exe" 'Stowly Uninstall' 120 "$2" >"$work/$1.page" 2>&1) &
    local helper=$!
    w 60 wine "$instdir_win\\uninstall.exe"
    status=$?
    wait "$helper"
    helper_status=$?
    w 120 wineserver --wait
}
question="question: Also remove your Stowly library, its game information and the window's settings? Choose No to keep them for a later install."
# Folders beside the data, which no answer may touch.
mkdir -p "$local_unix/com.tarnwick.stowly-beside" "$roaming_unix/Beside"
printf 'keep' >"$local_unix/com.tarnwick.stowly-beside/keep.txt"
printf 'keep' >"$roaming_unix/Beside/keep.txt"
beside_kept() { test -f "$local_unix/com.tarnwick.stowly-beside/keep.txt" -a -f "$roaming_unix/Beside/keep.txt"; }

plant
uninstall_through_pages keep-data no
check "an uninstall through its pages exits 0 and ends on its last page (uninstaller $status, helper $helper_status)" \
    test "$status" -eq 0 -a "$helper_status" -eq 0
check "it asks whether to remove the user's data" shown keep-data "$question"
check "answered No, it keeps the web view's data and the window state" data_kept
check "and removes the program and its entry" test ! -e "$instdir" -a ! -e "$shortcut"
check "and leaves no uninstall entry" entry_gone

w 180 wine "$setup" /S
plant
uninstall_through_pages remove-data yes
check "asked again (uninstaller $status, helper $helper_status)" shown remove-data "$question"
check "answered Yes, it removes the web view's data folder and the settings folder" test ! -e "$data" -a ! -e "$settings"
check "and nothing beside them" beside_kept
check "and removes the program and its entry" test ! -e "$instdir" -a ! -e "$shortcut"

finish
