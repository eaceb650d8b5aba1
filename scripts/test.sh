#!/usr/bin/env bash
# Sets up, builds and runs every test suite: the host (C++), the page (unit and end-to-end in
# Chromium), the scanner (Pester under PowerShell 7) and the window under Xvfb. One CTest run
# reports them all and fails if any fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
export PATH="$HOME/.dotnet/tools:$PATH"
build=${STOWLY_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure "$@"
