#!/usr/bin/env bash
# Tries the Debian package as a user's system would meet it, without installing it on this
# machine: its control fields, its files, its dependencies against what its binaries link, its
# desktop entry, and the program unpacked into a throwaway root, run headless and with a window.
# usage: packaging/tests/deb.sh PACKAGE.deb      (in the folder scripts/release.sh fills)
# Prints one line per check and "N passed, N failed"; exits 1 when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
deb=${1:?usage: deb.sh PACKAGE.deb}
passed=0 failed=0
check() {  # check NAME COMMAND...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

version=$(sed -n 's/^project(stowly VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "the package is named stowly_${version}_amd64.deb (got ${deb##*/})" test "${deb##*/}" = "stowly_${version}_amd64.deb" -a -f "$deb"
[ -f "$deb" ] || finish

# The release folder's checksums cover the package and the two Windows files, and match them.
folder=$(dirname "$deb")
sums=$(cd "$folder" && sha256sum --check --strict SHA256SUMS 2>&1 | sort | tr '\n' ' ')
check "SHA256SUMS beside it checks the installer, the zip and the package (got $sums)" test "$sums" = \
    "stowly-$version-windows-x64-setup.exe: OK stowly-$version-windows-x64.zip: OK stowly_${version}_amd64.deb: OK "

field() { dpkg-deb -f "$deb" "$1"; }
check "its control names package stowly, version $version, amd64 (got $(field Package) $(field Version) $(field Architecture))" \
    test "$(field Package) $(field Version) $(field Architecture)" = "stowly $version amd64"

# Every file the package holds, and nothing else: no scanner (it runs only on Windows) and no
# file of the build folder.
expected="./usr/bin/stowly -> ../lib/stowly/stowly
./usr/lib/stowly/stowly
./usr/lib/stowly/stowly-window.so
./usr/share/applications/com.tarnwick.stowly.desktop
./usr/share/icons/hicolor/128x128/apps/com.tarnwick.stowly.png
./usr/share/icons/hicolor/128x128@2/apps/com.tarnwick.stowly.png
./usr/share/icons/hicolor/256x256/apps/com.tarnwick.stowly.png
./usr/share/icons/hicolor/32x32/apps/com.tarnwick.stowly.png
./usr/share/icons/hicolor/scalable/apps/com.tarnwick.stowly.svg"
files=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
check "it holds the executable, its window module, the desktop entry and its icons, and nothing else" \
    test "$files" = "$expected"
[ "$files" = "$expected" ] || diff <(echo "$expected") <(echo "$files") | sed 's/^/  /'

work=$(mktemp -d "${TMPDIR:-/tmp}/stowly-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
unpacked=$work/root
dpkg-deb -x "$deb" "$unpacked"

# A path of the build machine inside a file would be looked up on the user's machine.
found=$(grep -rlF -e "$root" "$unpacked" | sed "s|^$unpacked||" | tr '\n' ' ')
check "no unpacked file holds this checkout's path ($root)${found:+: found in $found}" test -z "$found"

# The icons are the sizes their folders promise, so the desktop shows them unscaled.
for icon in 32x32:32x32 128x128:128x128 128x128@2:256x256 256x256:256x256; do
    folder=${icon%%:*} size=${icon##*:}
    got=$(identify -format '%wx%h' "$unpacked/usr/share/icons/hicolor/$folder/apps/com.tarnwick.stowly.png" 2>/dev/null)
    check "the $folder icon is $size pixels (got ${got:-nothing})" test "$got" = "$size"
done

desktop=$unpacked/usr/share/applications/com.tarnwick.stowly.desktop
report=$(desktop-file-validate "$desktop" 2>&1)
check "desktop-file-validate accepts the desktop entry${report:+: $report}" test -z "$report"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the entry starts the packaged program (Exec=$(entry Exec))" test "$(entry Exec)" = stowly -a -L "$unpacked/usr/bin/stowly"
check "the entry's icon is one the package installs (Icon=$(entry Icon))" \
    test -f "$unpacked/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg"

# The declared dependencies are exactly the packages that hold the libraries the two binaries
# load: each library's package is declared, and each declared package holds one of them.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
needed=$(for binary in "$unpacked/usr/lib/stowly/stowly" "$unpacked/usr/lib/stowly/stowly-window.so"; do
    objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'
done | sort -u)
owners=$(for library in $needed; do
    pattern=$(sed 's/[.+]/\\&/g' <<<"$library")
    dpkg-query -S "*/$library" 2>/dev/null | grep -E ": /(usr/)?lib/x86_64-linux-gnu/$pattern\$" | head -n 1 | sed 's/[:,].*//'
done | sort -u)
missing=$(comm -13 <(echo "$depends") <(echo "$owners") | tr '\n' ' ')
extra=$(comm -23 <(echo "$depends") <(echo "$owners") | tr '\n' ' ')
check "every library the binaries link comes from a declared package${missing:+: undeclared $missing}" test -z "$missing"
check "every declared package holds a library they link${extra:+: not linked $extra}" test -z "$extra" -a -n "$depends"
for package in libwebkit2gtk-4.1-0 libgtk-3-0 libsoup-3.0-0 libbrotli1; do
    check "the package depends on $package" grep -qx "$package" <<<"$depends"
done

# The unpacked program, started through its link in bin/, as a user's shell would.
stowly=$unpacked/usr/bin/stowly
got=$("$stowly" --version 2>&1)
check "stowly --version prints \"Stowly $version\" (got \"$got\")" test "$got" = "Stowly $version"
listing=$("$stowly" --invoke list_dir "{\"path\": \"$unpacked/usr/lib/stowly\"}" 2>&1)
check "stowly --invoke list_dir answers from the installed path (got $listing)" \
    test "$listing" = '{"dirs":[],"files":["stowly","stowly-window.so"]}'

# The window: the program finds its module beside the file its link names, and the page it
# serves calls in. Its storage and settings go to a home made for this test.
home=$work/home
mkdir -p "$home"
(
    export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config
    export STOWLY_LOG_CALLS=1 WEBKIT_DISABLE_COMPOSITING_MODE=1
    cd "$work" && exec timeout -k 10 90 xvfb-run -a sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/window.pid" "$stowly"
) >"$work/window.log" 2>&1 &
runner=$!
for _ in $(seq 1 60); do
    grep -q 'call app_ready' "$work/window.log" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 1
done
[ -s "$work/window.pid" ] && kill "$(cat "$work/window.pid")" 2>/dev/null
wait "$runner" 2>/dev/null
check "the installed program opens its window and its page calls app_ready$(grep -m1 -E 'error|cannot' "$work/window.log" | sed 's/^/: /')" \
    grep -q 'call app_ready' "$work/window.log"

finish
