#!/usr/bin/env bash
# The real window under Xvfb: when it shows, how big it is, what it remembers, how it ends.
# usage: window_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
probe=$build/test-hosts/stowly-probe
silent=$build/test-hosts/stowly-silent
passed=0 failed=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export WEBKIT_DISABLE_COMPOSITING_MODE=1 STOWLY_LOG_CALLS=1

check() {  # check NAME CONDITION-COMMAND...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
visible_id() { xdotool search --onlyvisible --name '^Stowly$' 2>/dev/null | head -n 1; }
# Tenths of a second from the start until the window is visible, or "never" within the limit.
now_tenths() { echo $(( $(date +%s%N) / 100000000 )); }
# The time is read when the window is found, not before the search: a time taken before the
# search could fall a tenth ahead of the app_ready stamp of a window shown during it.
time_to_visible() {
    local limit=$1 start=$2 t=0
    while [ "$t" -lt "$limit" ]; do
        [ -n "$(visible_id)" ] && { echo $(( $(now_tenths) - start )); return; }
        sleep 0.05; t=$(( $(now_tenths) - start ))
    done
    echo never
}
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
stop() { kill -TERM "$1" 2>/dev/null; wait "$1"; }

# Starts a test host with every line it logs stamped with the time it arrived.
start_logged() {  # start_logged HOME_DIR HOST LOG
    HOME=$1 "$2" 2> >(while IFS= read -r line; do echo "$(now_tenths) $line"; done >"$3") &
    pid=$!
}
logged_at() { awk -v what="$2" '$0 ~ what {print $1; exit}' "$1"; }

run_in_xvfb() {
    # 1. A first run stays hidden until the page says it is ready.
    start=$(now_tenths)
    start_logged "$home/first" "$probe" "$home/probe.log"
    t=$(time_to_visible 100 "$start"); shown=$(( start + ${t/never/100} ))
    sleep 0.5  # the second app_ready and the probes
    ready=$(logged_at "$home/probe.log" 'call app_ready')
    check "first run hidden until app_ready (ready at +$(( ${ready:-0} - start )), shown at +$t tenths)" \
        test "$t" != never -a -n "$ready" -a "$shown" -ge "${ready:-0}" -a "$shown" -le "$(( ${ready:-0} + 10 ))"
    id=$(visible_id)
    check "first run opens at 1380x900" test "$(size_of "$id")" = "1380x900"
    check "the page sees a hidden document before it is ready" grep -q 'call probe:hidden' "$home/probe.log"
    check "app_ready answers null, twice" test "$(grep -c 'call app_ready' "$home/probe.log")" = 2 -a -n "$(grep 'call probe:ready=null' "$home/probe.log")"
    check "a rejected call reaches the page as a plain string" grep -q 'call probe:rejected-with-string' "$home/probe.log"
    check "a message posted past the page's own bridge is refused" grep -q 'call probe:direct-refused' "$home/probe.log"
    check "and never reaches the commands" sh -c "! grep -q 'call probe:direct\$' '$home/probe.log'"
    xdotool windowsize "$id" 400 300; sleep 0.5
    w=$(size_of "$id"); check "the window cannot be smaller than 900x600 (got $w)" test "${w%x*}" -ge 900 -a "${w#*x}" -ge 600
    xdotool windowsize "$id" 1000 700; sleep 0.5
    stop "$pid"; status=$?
    check "closing ends the process with status 0" test "$status" = 0
    state=$home/first/.config/com.tarnwick.stowly/.window-state.json
    check "the window state is remembered" grep -q '"visible": true' "$state"

    # 2. The next run shows the remembered window at once, before the page is ready.
    start=$(now_tenths)
    start_logged "$home/first" "$probe" "$home/second.log"
    t=$(time_to_visible 100 "$start"); shown=$(( start + ${t/never/100} ))
    for _ in $(seq 30); do grep -q 'call app_ready' "$home/second.log" && break; sleep 0.1; done
    ready=$(logged_at "$home/second.log" 'call app_ready')
    check "a remembered visible window shows before app_ready (shown at +$t, ready at +$(( ${ready:-0} - start )))" \
        test "$t" != never -a -n "$ready" -a "$shown" -lt "${ready:-0}"
    check "the remembered size comes back" test "$(size_of "$(visible_id)")" = "1000x700"
    stop "$pid"

    # 3. A page that never says it is ready is shown by the fallback about 4 s after start.
    start=$(now_tenths)
    start_logged "$home/silent" "$silent" "$home/silent.log"
    t=$(time_to_visible 150 "$start")
    check "the reveal fallback shows the window after about 4 s (after ${t} tenths)" test "$t" != never -a "$t" -ge 40 -a "$t" -lt 120
    stop "$pid"

    # 4. The page is served with its policy: its own inline script runs; injected script,
    # inline handlers, eval, foreign images and network requests do not.
    start=$(now_tenths)
    start_logged "$home/csp" "$build/test-hosts/stowly-csp" "$home/csp.log"
    for _ in $(seq 300); do grep -q 'call probe:csp' "$home/csp.log" && break; sleep 0.1; done
    # This page never says it is ready; a window not yet shown does not take the polite stop.
    time_to_visible 150 "$start" >/dev/null
    stop "$pid"
    csp=$(sed -n 's/.*call probe:csp //p' "$home/csp.log")
    check "the page's own inline script runs under its policy ($csp)" test -n "$csp"
    check "an injected script, an inline handler and eval do not run" \
        grep -q '"evalRan":false,"injectedRan":false,"handlerRan":false' <<<"$csp"
    check "a foreign image and a network request are refused, a data: image loads" \
        grep -q '"foreign":"failed","data":"loaded","network":"failed"' <<<"$csp"
    check "the refusals are the policy's" grep -q '"blocked":\[.*"img-src".*\]' <<<"$csp"

    # 6. Closing the window while a scan runs: the scanner is ended, its late lines and answer
    # find no window, and the process ends as usual.
    mkdir -p "$home/busy-bin"
    printf '#!/bin/sh\nwhile :; do echo "{\\"kind\\": \\"progress\\"}"; sleep 0.05; done\n' >"$home/busy-bin/powershell.exe"
    chmod +x "$home/busy-bin/powershell.exe"
    STOWLY_SCAN=powershell PATH="$home/busy-bin:$PATH" start_logged "$home/busy" "$build/test-hosts/stowly-busy" "$home/busy.log"
    for _ in $(seq 300); do grep -q 'call probe:scan-line' "$home/busy.log" && break; sleep 0.1; done
    check "the page hears the scan before the close" grep -q 'call probe:scan-line' "$home/busy.log"
    time_to_visible 100 "$(now_tenths)" >/dev/null
    stop "$pid"; status=$?
    check "closing during a scan ends the process with status 0 (got $status)" test "$status" = 0
    check "and the scanner with it" test -z "$(pgrep -f "$home/busy-bin/powershell.exe")"
}

if [ "${1:-}" != --inside ] && [ -z "${STOWLY_IN_XVFB:-}" ]; then
    STOWLY_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1920x1200x24' "$0" "$@"
fi
run_in_xvfb

# 5. No display: the host cannot be built and says so with status 101.
env -u DISPLAY -u WAYLAND_DISPLAY HOME=$home/none "$probe" >/dev/null 2>"$home/none.err"; status=$?
check "without a display the exit status is 101" test "$status" = 101
check "and the error is explained" grep -q '^error while running Stowly: ' "$home/none.err"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
