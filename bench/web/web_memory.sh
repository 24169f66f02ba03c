#!/usr/bin/env bash
# The memory the web panes cost, as proportional set size (PSS, /proc/PID/smaps_rollup: pages
# shared between processes are counted once, split among them). Per run it prints the program
# alone with its window painted and no panes (the same binary started from a folder without the
# web module, so the panes stay blank), then the program and each web-engine helper process with
# both panes loaded from a loopback site and settled for 4 s, their total, and total ÷ alone.
#   web_memory.sh <program built for the loopback site> <port> [runs]
set -euo pipefail
program=$1 port=$2 runs=${3:-3}

. "$(dirname "$0")/../../tests/e2e/web_env.sh"
web_env_setup "$@"
web_env_serve_site "$port" '<html><body>pane 1</body></html>' '<html><body>pane 2</body></html>'

pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
wait_window() {
    until xdotool search --onlyvisible --pid "$1" --name '^Talvex$' > /dev/null 2>&1; do sleep 0.02; done
}

# The program without its web module beside it.
alone="$work/alone"
mkdir -p "$alone"
cp "$program" "$alone/"
lonely="$alone/$(basename "$program")"

for run in $(seq 1 "$runs"); do
    "$lonely" > "$work/alone.log" 2>&1 &
    prog=$!
    wait_window "$prog"
    sleep 2
    alone_kb=$(pss_kb "$prog")
    kill "$prog"; wait "$prog" 2>/dev/null || true

    : > "$work/http.log"
    "$program" > "$work/talvex.log" 2>&1 &
    prog=$!
    pids+=($prog)
    wait_window "$prog"
    until grep -q "GET /ad/201072712_1.html" "$work/http.log" && grep -q "GET /ad/201072712_2.html" "$work/http.log"; do
        sleep 0.02
    done
    sleep 4 # let the pages settle
    program_kb=$(pss_kb "$prog")
    total_kb=$program_kb
    helpers=()
    for h in $(descendants "$prog"); do
        kb=$(pss_kb "$h")
        total_kb=$((total_kb + kb))
        # The zygotes are started by the program; the renderer is forked from a zygote and keeps
        # its command line.
        kind=$(tr '\0' ' ' < "/proc/$h/cmdline" | grep -o -- '--type=[a-z-]*' | head -1 | cut -d= -f2)
        [ "$(awk '{print $4}' "/proc/$h/stat")" = "$prog" ] || kind=renderer
        helpers+=("$kind:$(mb "$kb")")
    done
    kill "$prog"; wait "$prog" 2>/dev/null || true

    echo "run $run"
    printf '  %-44s %8s MB\n' "program alone, window painted, no panes" "$(mb "$alone_kb")"
    printf '  %-44s %8s MB\n' "program with the panes settled" "$(mb "$program_kb")"
    for h in "${helpers[@]}"; do printf '  %-44s %8s MB\n' "helper ${h%%:*}" "${h##*:}"; done
    printf '  %-44s %8s MB\n' "total with the panes" "$(mb "$total_kb")"
    printf '  %-44s %8s\n' "total / program alone" "$(awk -v t="$total_kb" -v a="$alone_kb" 'BEGIN {printf "%.2f", t / a}')"
done
