#!/usr/bin/env bash
# End-to-end run of the program's links and information windows on a real X server (Xvfb,
# no window manager).
#
#   run-e2e-links.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, dane.kvx, probe.mid); the program runs
# from a temporary copy. A recording xdg-open stands first on PATH, so every address the
# program hands to the desktop is written to a file instead of being opened.
#
# 800x600 screen:
# 1. a click on the banner hands exactly the publisher's address to xdg-open;
# 2. O programie > Autorzy haseł, O programie > Aktualizacja and Info open their windows
#    (screenshots into OUTPUT_DIR), OK closes the first; the update link and the first
#    e-mail link hand their addresses to xdg-open and close their windows;
# 3. Ctrl+Q, Return: exit status 0, the program folder unchanged.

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
FORM_HEIGHT=556 # the main window's client area below the menu bar
PUBLISHER='https://www.korvalen.example/'
UPDATE_PAGE='https://www.korvalen.example/aktualizacja/'
FIRST_MAIL='mailto:ewa.j@korvalen.example'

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

WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-e2e-links.XXXXXX") || exit 1
XVFB_PID=""
APP_PID=""
FAILURES=0
DIALOG=""
OPENED="$WORK/opened.txt"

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
            >"$OUT_DIR/xvfb-links.log" 2>&1 &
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

titled_windows() { xdotool search --onlyvisible --name "^${TITLE//./\\.}\$" 2>/dev/null; }

window_width() {
    xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ { print $2; exit }'
}

window_height() {
    xwininfo -id "$1" 2>/dev/null | awk '/^ *Height:/ { print $2; exit }'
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

# Prints the id of a viewable top-level window of exactly the given size (the dialogs have
# no title to find them by).
window_sized() {
    local size=$1 w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        if [ "$(window_width "$w")x$(window_height "$w")" = "$size" ] && window_is_viewable "$w"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

no_window_sized() { ! window_sized "$1" >/dev/null; }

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
send_keys() {
    local w=$1
    shift
    xdotool windowfocus "$w" 2>/dev/null
    if poll 2 focused_is "$w"; then
        xdotool key "$@"
    else
        echo "note: could not focus window $w; sending $* to it directly"
        xdotool key --window "$w" "$@"
    fi
}

# Clicks at a point given relative to the window's top-left corner.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_gone() { ! app_running; }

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

prepare_copy() {
    local dir=$1
    mkdir -p "$dir" || return 1
    cp "$STAGE_DIR/korvalen" "$STAGE_DIR/dane.kvx" "$STAGE_DIR/probe.mid" "$dir/" || return 1
    cp "$dir/dane.kvx" "$WORK/dane.kvx.before" || return 1
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.before"
}

# The stand-in for the desktop's opener: one line per call with its arguments.
make_recorder() {
    mkdir -p "$WORK/bin" || return 1
    cat >"$WORK/bin/xdg-open" <<RECORDER || return 1
#!/bin/sh
printf '%s\n' "\$*" >>"$OPENED"
RECORDER
    chmod +x "$WORK/bin/xdg-open"
    : >"$OPENED"
}

start_app() {
    local dir=$1 log=$2
    mkdir -p "$WORK/runtime" && chmod 700 "$WORK/runtime"
    # No desktop session: Qt finds no desktop of its own and hands addresses to xdg-open.
    env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_SCALE_FACTOR \
        -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
        -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DBUS_SESSION_BUS_ADDRESS \
        -u BROWSER -u DEFAULT_BROWSER \
        PATH="$WORK/bin:$PATH" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" \
        DISPLAY="$DISPLAY" "$dir/korvalen" >"$log" 2>&1 &
    APP_PID=$!
}

# True when the record holds exactly the given lines, in order.
opened_is() { [ "$(cat "$OPENED")" = "$1" ]; }

# Waits up to 10 s for the record to become exactly the given lines.
expect_opened() {
    local expected=$1 what=$2
    if poll 10 opened_is "$expected"; then
        pass "$what: xdg-open got exactly '${expected##*$'\n'}'"
    else
        fail "$what: xdg-open was called with: $(tr '\n' '|' <"$OPENED") (expected $(
            printf '%s' "$expected" | tr '\n' '|'))"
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

check_folder_untouched() {
    local dir=$1
    if cmp -s "$WORK/dane.kvx.before" "$dir/dane.kvx"; then
        pass "dane.kvx is byte-identical to before"
    else
        fail "dane.kvx changed"
    fi
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.after"
    if cmp -s "$WORK/listing.before" "$WORK/listing.after"; then
        pass "no file appeared in or vanished from the program folder"
    else
        fail "the program folder's files changed"
    fi
}

# Opens a dialog with the given keys (the menu's, then the item's access key, if any),
# waits for a window of its size and takes a screenshot. Sets DIALOG to its id, or empty.
open_dialog() {
    local main=$1 size=$2 name=$3
    shift 3
    send_keys "$main" "$1"
    shift
    if [ $# -gt 0 ]; then
        sleep 0.5 # the menu opens and takes the keyboard
        xdotool key "$@"
    fi
    DIALOG=$(poll 10 window_sized "$size")
    if [ -z "$DIALOG" ]; then
        fail "$name: no window of $size appeared"
        screenshot "$OUT_DIR/$name-missing.png"
        return 1
    fi
    pass "$name: window $DIALOG of $size is up"
    sleep 0.5 # let it paint
    screenshot "$OUT_DIR/$name.png"
}

# Clicks a point of the dialog and expects it to go away.
click_and_expect_closed() {
    local dialog=$1 size=$2 name=$3 x=$4 y=$5 what=$6
    click_in "$dialog" "$x" "$y"
    if poll 5 no_window_sized "$size"; then
        pass "$name: $what closes the window"
    else
        fail "$name: the window is still up after $what"
    fi
}

# ---------------------------------------------------------------------------------------------
run_links() {
    echo "== 800x600: banner, information windows, links"
    local dir="$WORK/program" main height menubar expected
    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return
    fi
    if ! prepare_copy "$dir" || ! make_recorder; then
        fail "could not prepare the program folder"
        return
    fi
    start_app "$dir" "$OUT_DIR/links.log"

    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        screenshot "$OUT_DIR/links-main-missing.png"
        kill_app
        return
    fi
    height=$(window_height "$main")
    menubar=$((height - FORM_HEIGHT))
    pass "main window $main is up, $height px high (menu bar $menubar px)"
    if [ "$menubar" -lt 10 ] || [ "$menubar" -gt 40 ]; then
        fail "a menu bar of $menubar px is not believable"
    fi

    # The banner lies at x 336..736, y 472..522 of the client area.
    click_in "$main" 536 $((497 + menubar))
    expected=$PUBLISHER
    expect_opened "$expected" "banner"

    if open_dialog "$main" 305x362 autorzy alt+o u; then
        click_and_expect_closed "$DIALOG" 305x362 autorzy 148 340 "OK"
    fi

    if open_dialog "$main" 354x214 aktualizacja alt+o k; then
        # The link: 420,1680 twips = 28,112 px, 297x17.
        click_and_expect_closed "$DIALOG" 354x214 aktualizacja 60 120 "the address link"
        expected=$expected$'\n'$UPDATE_PAGE
        expect_opened "$expected" "update link"
    fi

    if open_dialog "$main" 274x506 info alt+i; then
        # The first e-mail link: 840,1560 twips = 56,104 px, 193x17.
        click_and_expect_closed "$DIALOG" 274x506 info 100 112 "the first e-mail link"
        expected=$expected$'\n'$FIRST_MAIL
        expect_opened "$expected" "e-mail link"
    fi

    send_keys "$main" ctrl+q
    local box
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "no question appeared after Ctrl+Q"
        screenshot "$OUT_DIR/links-no-question.png"
        kill_app
        return
    fi
    send_keys "$box" Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "exit status 0"
    else
        fail "exit status $APP_STATUS, expected 0"
    fi
    check_folder_untouched "$dir"
}

run_links
stop_xvfb

if [ "$FAILURES" -eq 0 ]; then
    echo "PASS: e2e links (screenshots in $OUT_DIR)"
    exit 0
fi
echo "FAIL: e2e links, $FAILURES check(s) failed (logs and screenshots in $OUT_DIR)"
exit 1
