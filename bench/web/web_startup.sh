#!/usr/bin/env bash
# Prints, per run: ms from launch to the visible main window, ms to both pane requests, and the
# resident memory (VmRSS) of the program and of its web-engine helper processes.
#   web_startup.sh <program built for the loopback site> <port> [runs]
set -euo pipefail
program=$1 port=$2 runs=${3:-3}

. "$(dirname "$0")/../../tests/e2e/web_env.sh"
web_env_setup "$@"
web_env_serve_site "$port" '<html><body>pane 1</body></html>' '<html><body>pane 2</body></html>'

now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

printf '%-4s %10s %10s %12s %12s %8s\n' run window_ms panes_ms program_kB helpers_kB helpers
for run in $(seq 1 "$runs"); do
    : > "$work/http.log"
    t0=$(now_ms)
    "$program" > "$work/talvex.log" 2>&1 &
    prog=$!
    pids+=($prog)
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
done
