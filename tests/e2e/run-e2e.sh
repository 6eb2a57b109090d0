#!/usr/bin/env bash
# End-to-end run of the staged program on a real X server (Xvfb, no window manager).
#
#   run-e2e.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, dane.kvx, probe.mid). The program is
# copied into a temporary folder and run from there, so the staged database is never touched.
# Screenshots and logs go to OUTPUT_DIR.
#
# 1. 800x600 screen: the main window comes up, Ctrl+Q asks, Return answers Yes, the program
#    exits with 0 and leaves its folder (the database above all) exactly as it was.
# 2. 799x600 screen: only the resolution notice comes up, Return closes it, exit status 1.

# The helpers below are called through poll and the traps, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 STAGE_DIR OUTPUT_DIR" >&2
    exit 2
fi
STAGE_DIR=$1
OUT_DIR=$2
TITLE='Korvalen 1.0'
MAIN_MIN_WIDTH=780

for tool in Xvfb xdotool xdpyinfo xwininfo import convert cmp; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: required tool '$tool' is not installed"
        exit 1
    fi
done
for f in korvalen dane.kvx probe.mid; do
    if [ ! -f "$STAGE_DIR/$f" ]; then
        echo "FAIL: $STAGE_DIR/$f is missing (build the program first)"
        exit 1
    fi
done
mkdir -p "$OUT_DIR" || exit 1

WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-e2e.XXXXXX") || exit 1
XVFB_PID=""
APP_PID=""
FAILURES=0

cleanup() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP

pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# Polls a command every 0.1 s until it succeeds or the given number of seconds has passed.
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while [ "$tries" -gt 0 ]; do
        if "$@"; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    "$@"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    fi
}

display_answers() { xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; }

# Starts Xvfb with the given screen size on the first free display from :90 upward and
# exports DISPLAY. Another test may grab the same number at the same moment; then the
# server dies at once and the next number is tried.
start_xvfb() {
    local screen=$1 n
    for n in $(seq 90 189); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset \
            >"$OUT_DIR/xvfb-$screen.log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        local tries=100
        while [ "$tries" -gt 0 ]; do
            if ! kill -0 "$XVFB_PID" 2>/dev/null; then
                break
            fi
            # The lock file names the server that owns the display; until it names ours, an
            # answer may come from someone else's server that holds the number already.
            if [ "$({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null)" = "$XVFB_PID" ] &&
                display_answers; then
                echo "Xvfb $screen on $DISPLAY"
                return 0
            fi
            sleep 0.1
            tries=$((tries - 1))
        done
        stop_xvfb
    done
    return 1
}

# Visible top-level windows whose name is exactly the program's title.
titled_windows() { xdotool search --onlyvisible --name "^${TITLE//./\\.}\$" 2>/dev/null; }

window_width() {
    xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ { print $2; exit }'
}

window_is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Prints the id of a visible program-titled window at least MAIN_MIN_WIDTH wide.
main_window() {
    local w width
    for w in $(titled_windows); do
        width=$(window_width "$w")
        if [ -n "$width" ] && [ "$width" -ge "$MAIN_MIN_WIDTH" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# Prints the id of a visible program-titled window narrower than MAIN_MIN_WIDTH.
small_titled_window() {
    local w width
    for w in $(titled_windows); do
        width=$(window_width "$w")
        if [ -n "$width" ] && [ "$width" -lt "$MAIN_MIN_WIDTH" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# Prints the id of a viewable window, smaller than the main window, other than the one given.
other_small_window() {
    local except=$1 w width
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        width=$(window_width "$w")
        if [ "$w" != "$except" ] && [ -n "$width" ] && [ "$width" -lt "$MAIN_MIN_WIDTH" ] &&
            window_is_viewable "$w"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Gives the window the keyboard focus and types the keys through XTEST, as a user would.
# Without a window manager the focus is set directly; should that not take, the keys are
# sent to the window itself.
send_keys() {
    local w=$1 keys=$2
    xdotool windowfocus "$w" 2>/dev/null
    if poll 2 focused_is "$w"; then
        xdotool key "$keys"
    else
        echo "note: could not focus window $w; sending $keys to it directly"
        xdotool key --window "$w" "$keys"
    fi
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_gone() { ! app_running; }

# Waits up to the given seconds for the program to end; sets APP_STATUS (empty if it did not).
wait_for_exit() {
    APP_STATUS=""
    if poll "$1" app_gone; then
        wait "$APP_PID"
        APP_STATUS=$?
        APP_PID=""
    fi
}

kill_app() {
    if [ -n "$APP_PID" ]; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        APP_PID=""
    fi
}

# A fresh copy of the program folder; its listing and database checksum are kept to compare.
prepare_copy() {
    local dir=$1
    mkdir -p "$dir" || return 1
    cp "$STAGE_DIR/korvalen" "$STAGE_DIR/dane.kvx" "$STAGE_DIR/probe.mid" "$dir/" || return 1
    cp "$dir/dane.kvx" "$WORK/dane.kvx.before" || return 1
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.before"
}

start_app() {
    local dir=$1 log=$2
    mkdir -p "$WORK/runtime" && chmod 700 "$WORK/runtime"
    env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_SCALE_FACTOR \
        -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
        QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DISPLAY="$DISPLAY" \
        "$dir/korvalen" >"$log" 2>&1 &
    APP_PID=$!
}

check_folder_untouched() {
    local dir=$1 what=$2
    if cmp -s "$WORK/dane.kvx.before" "$dir/dane.kvx"; then
        pass "$what: dane.kvx is byte-identical to before"
    else
        fail "$what: dane.kvx changed"
    fi
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.after"
    if cmp -s "$WORK/listing.before" "$WORK/listing.after"; then
        pass "$what: no file appeared in or vanished from the program folder"
    else
        fail "$what: the program folder's files changed: $(diff "$WORK/listing.before" \
            "$WORK/listing.after" | grep '^[<>]' | tr '\n' ' ')"
    fi
}

screenshot() {
    local file=$1
    if import -window root "$file" 2>"$WORK/import.log"; then
        echo "screenshot: $file"
        return 0
    fi
    cat "$WORK/import.log"
    return 1
}

not_uniform() {
    local file=$1 sd
    sd=$(convert "$file" -format '%[fx:standard_deviation]' info: 2>/dev/null)
    if [ -z "$sd" ]; then
        echo "could not measure $file"
        return 1
    fi
    echo "$file: standard deviation $sd"
    awk -v sd="$sd" 'BEGIN { exit !(sd > 0.01) }'
}

# ---------------------------------------------------------------------------------------------
run_normal_screen() {
    echo "== 800x600: start, Ctrl+Q, Yes"
    local dir="$WORK/normal" main box width
    if ! start_xvfb 800x600x24; then
        fail "800x600: could not start Xvfb"
        return
    fi
    prepare_copy "$dir" || {
        fail "800x600: could not copy the program"
        return
    }
    start_app "$dir" "$OUT_DIR/normal.log"

    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "800x600: no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        app_running || echo "the program has already ended"
        screenshot "$OUT_DIR/main-window.png"
        kill_app
        stop_xvfb
        return
    fi
    width=$(window_width "$main")
    pass "800x600: main window $main is up, $width px wide"

    if screenshot "$OUT_DIR/main-window.png"; then
        if not_uniform "$OUT_DIR/main-window.png"; then
            pass "800x600: the screenshot shows more than one colour"
        else
            fail "800x600: the screenshot is a single colour"
        fi
    else
        fail "800x600: could not take a screenshot"
    fi

    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "800x600: no question appeared after Ctrl+Q"
        kill_app
        stop_xvfb
        return
    fi
    width=$(window_width "$box")
    pass "800x600: Ctrl+Q shows '$(xdotool getwindowname "$box" 2>/dev/null)' ($width px wide)"
    if app_running; then
        pass "800x600: the program still runs while it asks"
    else
        fail "800x600: the program ended before the question was answered"
    fi
    screenshot "$OUT_DIR/question.png" >/dev/null

    send_keys "$box" Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "800x600: the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "800x600: exit status 0"
    else
        fail "800x600: exit status $APP_STATUS, expected 0"
    fi
    check_folder_untouched "$dir" "800x600"
    stop_xvfb
}

run_narrow_screen() {
    echo "== 799x600: resolution notice, Return, exit status 1"
    local dir="$WORK/narrow" box width
    if ! start_xvfb 799x600x24; then
        fail "799x600: could not start Xvfb"
        return
    fi
    prepare_copy "$dir" || {
        fail "799x600: could not copy the program"
        return
    }
    start_app "$dir" "$OUT_DIR/narrow.log"

    box=$(poll 20 small_titled_window)
    if [ -z "$box" ]; then
        fail "799x600: no notice titled '$TITLE' within 20 s"
        main_window >/dev/null && echo "the main window is showing"
        screenshot "$OUT_DIR/refused.png"
        kill_app
        stop_xvfb
        return
    fi
    width=$(window_width "$box")
    pass "799x600: notice $box titled '$TITLE' is up, $width px wide"
    if main_window >/dev/null; then
        fail "799x600: a window at least $MAIN_MIN_WIDTH px wide is visible beside the notice"
    else
        pass "799x600: no window at least $MAIN_MIN_WIDTH px wide is visible"
    fi
    if screenshot "$OUT_DIR/refused.png"; then
        if not_uniform "$OUT_DIR/refused.png"; then
            pass "799x600: the screenshot shows the notice"
        else
            fail "799x600: the screenshot is a single colour"
        fi
    else
        fail "799x600: could not take a screenshot"
    fi

    send_keys "$box" Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "799x600: the program did not exit within 10 s of OK"
        main_window >/dev/null && echo "the main window is showing"
        kill_app
    elif [ "$APP_STATUS" -eq 1 ]; then
        pass "799x600: exit status 1"
    else
        fail "799x600: exit status $APP_STATUS, expected 1"
    fi
    check_folder_untouched "$dir" "799x600"
    stop_xvfb
}

run_normal_screen
run_narrow_screen

if [ "$FAILURES" -eq 0 ]; then
    echo "PASS: e2e (screenshots in $OUT_DIR)"
    exit 0
fi
echo "FAIL: e2e, $FAILURES check(s) failed (logs and screenshots in $OUT_DIR)"
exit 1
