#!/usr/bin/env bash
# Sets up, builds and runs Stowly on a sample, never on this machine's own games. With a display
# it opens the window; without one it runs the app under Xvfb, waits until the page has drawn,
# saves a screenshot and prints its path.
#
#   scripts/run.sh              the sample Linux home: a Steam Deck's games, read by the native scan
#   scripts/run.sh --sample-pc  the Windows sample PC, read by the PowerShell scanner
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sample=home
case "${1:-}" in
  '') ;;
  --sample-pc) sample=pc ;;
  -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "run.sh: unknown option $1 (use --sample-pc for the Windows sample PC)" >&2; exit 2 ;;
esac
bash "$root/scripts/setup.sh"
export PATH="$HOME/.dotnet/tools:$PATH"
build=${STOWLY_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target stowly sample-home >&2

if [ "$sample" = home ]; then
  # The native scan reads every path under the sample instead of the machine's own, its mount
  # list from the sample's mounts.tsv.
  export STOWLY_SCAN_ROOT="$build/sample-home"
  unset STOWLY_SCAN STOWLY_SCAN_HOME
  echo "Showing the sample Linux home ($STOWLY_SCAN_ROOT): a generated Steam Deck, not this machine's games." >&2
else
  # Linux has none of the launchers the PowerShell scanner asks, so it scans a generated sample
  # PC: a stand-in powershell.exe on the app's PATH runs the real scanner against it.
  export STOWLY_SCAN=powershell
  unset STOWLY_SCAN_ROOT
  if ! command -v powershell.exe >/dev/null 2>&1; then
    export PATH="$root/scanner/sample-pc/bin:$PATH"
    # The sample's drive letters live in folders; the host reads "D:\…" paths from there.
    export STOWLY_DRIVES="${STOWLY_SAMPLE_PC:-$root/scanner/sample-pc/out}/drives"
  fi
  echo "Showing the sample PC: the PowerShell scanner reads a generated sample of every Windows launcher." >&2
fi

# Each sample keeps its library, window settings and trash in a profile of its own in the build
# folder: a sample's games never join the library of the user's own Stowly, nor the two samples'.
profile="$build/run-profile/$sample"
export XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/stowly"
fi

shot=$build/screenshot.png
export WEBKIT_DISABLE_COMPOSITING_MODE=1 STOWLY_LOG_CALLS=1 STOWLY_SHOT="$shot" STOWLY_BIN="$build/stowly"
xvfb-run -a -s '-screen 0 1920x1200x24' bash -c '
  log=$(mktemp)
  "$STOWLY_BIN" 2>"$log" & pid=$!
  # The page says it has drawn by calling app_ready; give it up to a minute. The first full
  # scan starts right after; wait for it to finish (up to five minutes) so the picture shows
  # the filled dashboard.
  for _ in $(seq 600); do grep -q "call app_ready" "$log" && break; sleep 0.1; done
  for _ in $(seq 1200); do grep -q "call scan_pc" "$log" && break; sleep 0.1; done
  # The PowerShell scanner runs as a child process; the native scan runs inside the app.
  if [ "${STOWLY_SCAN:-}" = powershell ]; then
    for _ in $(seq 100); do [ -n "$(pgrep -P "$pid" -f powershell)" ] && break; sleep 0.1; done
    for _ in $(seq 3000); do [ -z "$(pgrep -P "$pid" -f powershell)" ] && break; sleep 0.1; done
  fi
  # The page takes the report in and then asks for icons and art; once its calls have been
  # quiet for three seconds (at most a minute) the dashboard is drawn.
  last=-1; quiet=0
  for _ in $(seq 600); do
    now=$(wc -c <"$log"); if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
    [ "$quiet" -ge 30 ] && break; sleep 0.1
  done
  id=$(xdotool search --onlyvisible --name "^Stowly$" | head -n 1)
  [ -n "$id" ] && import -window "$id" "$STOWLY_SHOT"
  kill -TERM "$pid"; wait "$pid" || true
  rm -f "$log"
  [ -n "$id" ]' || { echo "the window did not appear" >&2; exit 1; }
echo "$shot"
