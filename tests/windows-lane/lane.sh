#!/usr/bin/env bash
# The Windows lane: the scanner on fixture PCs and the Windows host's commands, run for real by
# the Windows build of PowerShell 7 under Wine (the prefix scripts/setup.sh builds).
# usage: tests/windows-lane/lane.sh WINDOWS_BUILD_DIR [full-name patterns]
# It reuses the Windows cross-build in WINDOWS_BUILD_DIR (scripts/build-windows.sh makes it) and
# builds only what is missing there. Prints the lane's time and "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: lane.sh WINDOWS_BUILD_DIR}
shift
export PATH="$HOME/.dotnet/tools:$PATH"
start=$(date +%s)

if [ ! -f "$root/.deps/wine-powershell/prefix/.stowly-powershell-7.6.9-2" ]; then
  echo "no Wine prefix with Windows PowerShell: run scripts/setup.sh first"
  echo "0 passed, 1 failed"
  exit 1
fi
mkdir -p "$build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$root/host/cmake/mingw-w64.cmake" -DSTOWLY_TESTS=ON >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; echo "0 passed, 1 failed"; exit 1; }
fi
if ! cmake --build "$build" --target stowly_zip host_windows_child >"$build/lane-build.log" 2>&1; then
  tail -n 40 "$build/lane-build.log"
  echo "0 passed, 1 failed"
  exit 1
fi

export STOWLY_WINDOWS_BUILD=$build
pwsh -NoProfile -NonInteractive -File "$root/tests/windows-lane/run.ps1" "$@"
status=$?
echo "windows lane: $(( $(date +%s) - start )) s"
exit $status
