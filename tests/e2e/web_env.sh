# The ground the program's web panes run on in the web end-to-end test and the web benches:
# an X server of their own, the web engine without its sandbox, throw-away settings folders, and a
# loopback HTTP server standing for the vendor site with the two pane pages. Sourced, then:
#   web_env_setup "$@"                       (re-runs the calling script under Xvfb first)
#   web_env_serve_site <port> <pane 1 html> <pane 2 html>
# Leaves $work (removed on exit), $site (the site's folder) and $work/http.log (its request log);
# processes added to `pids` are ended on exit. Also gives wait_for and descendants.

pids=()

# Polls a command for up to $1 seconds.
wait_for() {
    local secs=$1; shift
    local end=$((SECONDS + secs))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# The processes below process $1, depth first: the web engine's helpers below the program.
descendants() {
    local p
    for p in $(pgrep -P "$1" || true); do echo "$p"; descendants "$p"; done
}

web_env_cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

web_env_setup() {
    if [ -z "${TALVEX_IN_XVFB:-}" ]; then
        exec env TALVEX_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
    fi
    export QT_QPA_PLATFORM=xcb
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

    work=$(mktemp -d)
    trap web_env_cleanup EXIT
    export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# The vendor site with the two pages the panes ask for, served until exit.
web_env_serve_site() {
    local port=$1
    site="$work/site"
    mkdir -p "$site/ad"
    printf '%s\n' "$2" > "$site/ad/201072712_1.html"
    printf '%s\n' "$3" > "$site/ad/201072712_2.html"
    python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$site" > "$work/http.log" 2>&1 &
    pids+=($!)
    wait_for 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || {
        echo "FAIL: HTTP server did not come up on port $port" >&2
        exit 1
    }
}
