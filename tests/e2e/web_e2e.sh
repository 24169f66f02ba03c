#!/usr/bin/env bash
# End-to-end check of the web panes, the vendor links and the update check, on the real program
# under Xvfb with a loopback HTTP server standing for the vendor site.
#   web_e2e.sh <program> <fake Update.dll> <port> <web panes module>
set -euo pipefail

program=$1 fake_update=$2 port=$3 web_module=$4

. "$(dirname "$0")/web_env.sh"
web_env_setup "$@"

fail() { echo "FAIL: $*" >&2; exit 1; }
log() { echo "web_e2e: $*"; }

# The vendor site. Each page paints its pane in its own colour, so the test sees that the panes
# show them. Pane 1 also writes to its script console, which the program keeps off the terminal.
web_env_serve_site "$port" \
    '<html><body style="margin:0;height:2000px;background:#00ff00">pane 1<script>console.error("pane 1 console")</script></body></html>' \
    '<html><body style="margin:0;height:2000px;background:#0000ff">pane 2</body></html>'

# The desktop's opener: a PATH-first xdg-open that records its argument.
mkdir -p "$work/bin"
cat > "$work/bin/xdg-open" <<EOS
#!/bin/sh
echo "\$@" >> "$work/opened.log"
EOS
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# A program folder: the program, its web panes module, the talking calculator's double and, when
# asked, the updater's.
make_program_dir() {
    local dir=$1 with_updater=$2
    mkdir -p "$dir"
    cp "$program" "$dir/talvex"
    cp "$web_module" "$dir/"
    cat > "$dir/Sonorix.exe" <<EOS
#!/bin/sh
echo "\$0|\$(pwd)" >> "$work/sonorix.log"
EOS
    chmod +x "$dir/Sonorix.exe"
    if [ "$with_updater" = yes ]; then cp "$fake_update" "$dir/Update.dll"; fi
}

# Starts the program from a different current directory; sets $prog_pid and $win.
start_program() {
    local dir=$1
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && exec "$dir/talvex") > "$work/talvex.log" 2>&1 &
    prog_pid=$!
    pids+=($prog_pid)
    find_window
    started=$SECONDS
    started_epoch=$(date +%s)
}

# The main window's X window. The panes draw in software, so the window keeps one X window when
# they join; looking it up again before each use costs nothing. A page's boxes have the same
# title; the main window is the wide one.
find_window() {
    win=""
    local end=$((SECONDS + 60)) id
    while [ -z "$win" ]; do
        [ $SECONDS -lt $end ] || fail "main window did not appear"
        for id in $(xdotool search --onlyvisible --pid "$prog_pid" --name '^Talvex$' 2>/dev/null); do
            WIDTH=0; eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
            if [ "$WIDTH" -ge 700 ]; then win=$id; break; fi
        done
        sleep 0.2
    done
}

place_window() {
    sleep 1
    find_window
    xdotool windowmove "$win" 0 0
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$win")"
    wx=$X wy=$Y
    log "window $win at $wx,$wy"
}

visible_windows() { xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | wc -l; }

click() { # x y button (window coordinates)
    xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click "$3"
}

requested() { grep -q "GET $1 " "$work/http.log"; }

# Past the first paint the program runs on with blank panes: no pane page asked for since there
# were $1 requests, and a click still answered (btnCalc starts the talking calculator's double).
# $2 says how it was started.
expect_blank_panes() {
    local requests=$1 how=$2 before
    sleep 5 # well past the first paint
    kill -0 "$prog_pid" || fail "the program ended $how"
    [ "$(grep -c 'GET /ad/201072712_' "$work/http.log" || true)" -eq "$requests" ] \
        || fail "pages were requested $how"
    before=$(lines "$work/sonorix.log")
    click 88 344 1
    wait_for 20 bash -c "[ \$(wc -l < '$work/sonorix.log') -gt $before ]" || fail "the program stopped answering $how"
}
lines() { [ -f "$1" ] && wc -l < "$1" || echo 0; }

export TALVEX_FAKE_UPDATE_LOG="$work/update.log"

# --- with the updater ---
dir1="$work/prog1"
make_program_dir "$dir1" yes
start_program "$dir1"

wait_for 60 requested /ad/201072712_1.html || fail "banner pane did not request its page"
wait_for 60 requested /ad/201072712_2.html || fail "side pane did not request its page"
log "both panes requested their pages"
[ ! -s "$work/update.log" ] || fail "DoUpdate was called right at start"
place_window
# The colour of one screen pixel at window coordinates, as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$((wx + $1))+$((wy + $2))" -depth 8 txt:- 2>/dev/null \
        | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}\b' | head -n1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
wait_for 30 pixel_is 400 40 '#00FF00' || fail "banner pane does not show its page (pixel $(pixel 400 40))"
wait_for 30 pixel_is 690 300 '#0000FF' || fail "side pane does not show its page (pixel $(pixel 690 300))"
log "both panes show their pages"

# A right click in either pane shows no menu; a right click in the amount field (its own edit
# menu) shows that the count would see one.
sleep 2
base=$(visible_windows)
click 400 30 3
sleep 1.5
[ "$(visible_windows)" -eq "$base" ] || fail "a menu opened in the banner pane"
click 690 250 3
sleep 1.5
[ "$(visible_windows)" -eq "$base" ] || fail "a menu opened in the side pane"
click 330 125 3
if wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --pid $prog_pid 2>/dev/null | wc -l) -gt $base ]"; then
    log "control: the edit field's menu is seen"
    xdotool key Escape
    sleep 0.5
else
    fail "control: the edit field's own menu was not seen, so the pane checks prove nothing"
fi
log "no context menu in the panes"
[ -z "${TALVEX_E2E_SHOT:-}" ] || import -window root "$TALVEX_E2E_SHOT"

click 88 303 1
wait_for 20 grep -qx "http://127.0.0.1:$port/201072012.html" "$work/opened.log" 2>/dev/null \
    || fail "btnWeb did not hand the vendor page to the opener: $(cat "$work/opened.log" 2>/dev/null)"
log "btnWeb opened $(cat "$work/opened.log")"

click 88 344 1
wait_for 20 grep -qx "$dir1/Sonorix.exe|$work/elsewhere" "$work/sonorix.log" 2>/dev/null \
    || fail "btnCalc did not start Sonorix.exe from the program folder: $(cat "$work/sonorix.log" 2>/dev/null)"
log "btnCalc started $(cat "$work/sonorix.log")"

# Nothing on the terminal: not the engine's set-up, its errors nor the pages' console. The one
# line allowed is the engine's notice that this test switched its sandbox off.
quiet_log() { grep -v -x 'Sandboxing disabled by user.' "$work/talvex.log" || true; }
[ -z "$(quiet_log)" ] || fail "the program wrote to the terminal: $(quiet_log | head -c 2000)"
log "nothing on the terminal"

wait_for 30 test -s "$work/update.log" || fail "DoUpdate was not called"
log "DoUpdate about $(( $(stat -c %Y "$work/update.log") - started_epoch )) s after the window appeared: $(cat "$work/update.log")"
sleep 8 # past a second tick
[ "$(lines "$work/update.log")" -eq 1 ] || fail "DoUpdate called more than once: $(cat "$work/update.log")"
expected="$win http://127.0.0.1:$port/SiteBack/updateTxt/12.txt"
[ "$(cat "$work/update.log")" = "$expected" ] || fail "DoUpdate got '$(cat "$work/update.log")', expected '$expected'"
kill -0 "$prog_pid" || fail "the program ended"
kill "$prog_pid"; wait "$prog_pid" 2>/dev/null || true

# --- without the updater ---
rm -f "$work/update.log"
dir2="$work/prog2"
make_program_dir "$dir2" no
start_program "$dir2"
wait_for 60 bash -c "[ \$(grep -c 'GET /ad/201072712_' '$work/http.log') -ge 4 ]" || fail "panes did not load in the second run"
place_window
base=$(visible_windows)
sleep 10 # past the update tick
kill -0 "$prog_pid" || fail "the program ended without Update.dll"
[ "$(visible_windows)" -eq "$base" ] || fail "a window or box appeared without Update.dll"
[ ! -e "$work/update.log" ] || fail "an updater was called without Update.dll"
before=$(lines "$work/sonorix.log")
click 88 344 1
wait_for 20 bash -c "[ \$(wc -l < '$work/sonorix.log') -gt $before ]" || fail "the program stopped answering"
log "without Update.dll: nothing shown, the program keeps working"
kill "$prog_pid"; wait "$prog_pid" 2>/dev/null || true

# --- without the web panes module ---
dir3="$work/prog3"
make_program_dir "$dir3" no
rm "$dir3/$(basename "$web_module")"
requests=$(grep -c 'GET /ad/201072712_' "$work/http.log" || true)
start_program "$dir3"
place_window
base=$(visible_windows)
expect_blank_panes "$requests" "without the web panes module"
[ "$(visible_windows)" -eq "$base" ] || fail "a window or box appeared without the web panes module"
log "without the web panes module: blank panes, the program keeps working"
kill "$prog_pid"; wait "$prog_pid" 2>/dev/null || true

# --- as root with the engine's sandbox on ---
# The engine will not run so and would end the program; the panes stay blank instead.
if [ "$(id -u)" -eq 0 ]; then
    saved_flags=$QTWEBENGINE_CHROMIUM_FLAGS
    unset QTWEBENGINE_DISABLE_SANDBOX
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
    dir4="$work/prog4"
    make_program_dir "$dir4" no
    requests=$(grep -c 'GET /ad/201072712_' "$work/http.log" || true)
    start_program "$dir4"
    place_window
    expect_blank_panes "$requests" "as root with the engine's sandbox on"
    log "as root with the sandbox on: blank panes, the program keeps working"
    kill "$prog_pid"; wait "$prog_pid" 2>/dev/null || true
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=$saved_flags
fi

# --- a page that keeps asking ---
# The side pane's page shows alerts without end. Three boxes of that load are shown and closed, the
# rest are dropped, and the window takes clicks again. TALVEX_DEBUG brings the engine's messages back.
printf '<html><body style="background:#0000ff"><script>for(;;) alert(1)</script></body></html>\n' \
    > "$site/ad/201072712_2.html"
dir4="$work/prog4"
make_program_dir "$dir4" no
TALVEX_DEBUG=1 start_program "$dir4"
place_window
# The boxes, by their size (see find_window).
boxes() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
        WIDTH=700; eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
        if [ "$WIDTH" -lt 700 ]; then echo "$id"; fi
    done
}
has_box() { [ -n "$(boxes)" ]; }
gone() { ! xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | grep -qx "$1"; }
shown=0
while wait_for 15 has_box; do
    box=$(boxes | head -n1)
    shown=$((shown + 1))
    [ $shown -le 10 ] || fail "the page keeps the window in its boxes"
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    wait_for 10 gone "$box" || fail "box $box did not close"
done
[ $shown -eq 3 ] || fail "expected 3 boxes from the looping page, saw $shown"
log "the looping page showed 3 boxes, then none"
before=$(lines "$work/sonorix.log")
click 88 344 1
wait_for 20 bash -c "[ \$(wc -l < '$work/sonorix.log') -gt $before ]" || fail "the window does not take clicks after the boxes"
page_area() { import -window root -crop "380x300+$((wx + 180))+$((wy + 110))" -depth 8 rgb:- 2>/dev/null | md5sum; }
page_changed() { [ "$(page_area)" != "$1" ]; }
page0=$(page_area)
click 88 263 1 # chkBtnSetting
wait_for 10 page_changed "$page0" || fail "a page button does not switch the page after the boxes"
log "after the boxes the window works: btnCalc starts, chkBtnSetting switches the page"
grep -q 'qt.webenginecontext' "$work/talvex.log" || fail "TALVEX_DEBUG=1 did not bring back the engine's messages"
log "TALVEX_DEBUG=1 shows the engine's messages"
kill "$prog_pid"; wait "$prog_pid" 2>/dev/null || true
log "passed"
