#!/usr/bin/env bash
# Measures the scanner's folder measuring (Measure-Dir, taken from the real script) on a warm
# generated tree, against `du -sb` on the same tree in the same run. Prints files per second of
# both and the ratio. Not a test: run it by hand.
#   bench/scanner-measure-dir.sh [tree folder] [files] [folders]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
export PATH="$HOME/.dotnet/tools:$PATH"
tree=${1:-${TMPDIR:-/tmp}/stowly-bench-tree}
files=${2:-200000}
folders=${3:-20000}

pwsh -NoProfile -NonInteractive -File "$here/scanner-measure-dir.ps1" \
  -Scanner "$root/scanner/stowly-scan.ps1" -Tree "$tree" -Files "$files" -Folders "$folders"
