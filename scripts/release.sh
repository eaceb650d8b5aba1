#!/usr/bin/env bash
# Builds what a user installs and puts it in one folder with its checksums: the Debian package
# from a Release Linux build, and the Windows installer and portable zip from the mingw-w64
# cross-build. Prints each file it made with its size.
# usage: scripts/release.sh [OUT_DIR]      (default: out/ in the repository)
# The build folders default to build-release/linux and build-release/windows;
# STOWLY_RELEASE_LINUX_BUILD and STOWLY_RELEASE_WINDOWS_BUILD name others (the test suite
# points the second at the Windows build its other tests use, so it is built once).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out}
linux=${STOWLY_RELEASE_LINUX_BUILD:-$root/build-release/linux}
windows=${STOWLY_RELEASE_WINDOWS_BUILD:-$root/build-release/windows}
version=$(sed -n 's/^project(stowly VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
log() { printf 'release: %s\n' "$*" >&2; }

bash "$root/scripts/setup.sh"

log "building the Debian package in $linux"
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSTOWLY_DEVELOPMENT_PATHS=OFF -DSTOWLY_TESTS=OFF >/dev/null
cmake --build "$linux"
rm -rf "$linux/packages"
(cd "$linux" && cpack -G DEB >/dev/null)
deb=$linux/packages/stowly_${version}_amd64.deb

# The same settings scripts/build-windows.sh gives the cross-build, so an existing one of its
# folders is reused as it is; a new folder leaves the test programs out.
log "building the Windows installer and zip in $windows"
tests=()
[ -f "$windows/CMakeCache.txt" ] || tests=(-DSTOWLY_TESTS=OFF)
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTOWLY_DEVELOPMENT_PATHS=OFF \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$root/host/cmake/mingw-w64.cmake" "${tests[@]}" >/dev/null
cmake --build "$windows" --target stowly_zip stowly_installer
installer=$windows/stowly-${version}-windows-x64-setup.exe
zip=$windows/stowly-${version}-windows-x64.zip

mkdir -p "$out"
made=()
for file in "$installer" "$zip" "$deb"; do
    cp "$file" "$out/"
    made+=("${file##*/}")
done
(cd "$out" && sha256sum "${made[@]}" >SHA256SUMS)

echo "Stowly $version, in $out:"
(cd "$out" && for file in "${made[@]}" SHA256SUMS; do
    printf '  %-40s %8s\n' "$file" "$(numfmt --to=iec-i --suffix=B "$(stat -c %s "$file")")"
done)
