#!/usr/bin/env bash
# Start-up to the page's ready call, and from it to the whole page laid out, with stored
# libraries of 0, 500, 2,000 and 10,000 games, against an empty WebKitGTK window, under a
# virtual X server. Not a test: run by hand.
#   bench/startup.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target stowly empty_window >/dev/null
cd "$root"
exec timeout 1200 xvfb-run -a -s "-screen 0 1920x1080x24" node bench/startup.mjs "$build"
