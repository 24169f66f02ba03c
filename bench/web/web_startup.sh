#!/usr/bin/env bash
# Prints, per run: ms from launch to the visible main window, ms to both pane requests, and the
# resident memory (VmRSS) of the program and of its web-engine helper processes.
#   web_startup.sh <program built for the loopback site> <port> [runs]
set -euo pipefail
program=$1 port=$2 runs=${3:-3}

if [ -z "${TALVEX_BENCH_IN_XVFB:-}" ]; then
    exec env TALVEX_BENCH_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

work=$(mktemp -d)
server=""
prog=""
cleanup() {
    [ -n "$prog" ] && kill "$prog" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/site/ad"
chmod 700 "$XDG_RUNTIME_DIR"
for n in 1 2; do echo "<html><body>pane $n</body></html>" > "$work/site/ad/201072712_$n.html"; done
python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" > "$work/http.log" 2>&1 &
server=$!
sleep 1

now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
descendants() {
    local p
    for p in $(pgrep -P "$1" || true); do echo "$p"; descendants "$p"; done
}

printf '%-4s %10s %10s %12s %12s %8s\n' run window_ms panes_ms program_kB helpers_kB helpers
for run in $(seq 1 "$runs"); do
    : > "$work/http.log"
    t0=$(now_ms)
    "$program" > "$work/talvex.log" 2>&1 &
    prog=$!
    until xdotool search --onlyvisible --pid "$prog" --name '^Talvex$' > /dev/null 2>&1; do sleep 0.02; done
    t_window=$(( $(now_ms) - t0 ))
    until grep -q "GET /ad/201072712_1.html" "$work/http.log" && grep -q "GET /ad/201072712_2.html" "$work/http.log"; do
        sleep 0.02
    done
    t_panes=$(( $(now_ms) - t0 ))
    sleep 3 # let the pages settle
    helpers_kb=0 n=0
    for h in $(descendants "$prog"); do
        helpers_kb=$((helpers_kb + $(rss_kb "$h"))); n=$((n + 1))
    done
    printf '%-4s %10s %10s %12s %12s %8s\n' "$run" "$t_window" "$t_panes" "$(rss_kb "$prog")" "$helpers_kb" "$n"
    kill "$prog"; wait "$prog" 2>/dev/null || true
    prog=""
done
