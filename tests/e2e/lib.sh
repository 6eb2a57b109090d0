# Helpers shared by the end-to-end scripts; sourced, never run on its own.
#
# A script sets STAGE_DIR, OUT_DIR, TITLE and MAIN_MIN_WIDTH, checks what it needs with
# require_tools and require_stage_files, then calls e2e_setup, which makes the temporary
# folder WORK and installs the traps that stop the program and the X server on the way out.
# Checks report through pass and fail; fail counts into FAILURES.

# The helpers are called through poll and the traps, and the variables they set are read by
# the scripts; shellcheck follows neither.
# shellcheck shell=bash disable=SC2317,SC2034

XVFB_PID=""
APP_PID=""
APP_STATUS=""
FAILURES=0
DIALOG=""
# The Xvfb log in OUT_DIR; "%s" stands for the screen size.
XVFB_LOG_NAME='xvfb-%s.log'

# Exits with a FAIL line unless every named tool is on PATH.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "FAIL: required tool '$tool' is not installed"
            exit 1
        fi
    done
}

# Exits with a FAIL line unless every named file is in STAGE_DIR.
require_stage_files() {
    local f
    for f in "$@"; do
        if [ ! -f "$STAGE_DIR/$f" ]; then
            echo "FAIL: $STAGE_DIR/$f is missing (build the program first)"
            exit 1
        fi
    done
}

# Makes OUT_DIR and the temporary folder WORK (named after the given prefix) and sets the traps.
e2e_setup() {
    local prefix=$1
    mkdir -p "$OUT_DIR" || exit 1
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$prefix.XXXXXX") || exit 1
    trap cleanup EXIT
    trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP
}

cleanup() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$WORK"
}

pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# What the scripts know of the program's windows.
TITLE='Korvalen 1.0'
MAIN_MIN_WIDTH=780
FORM_HEIGHT=556 # the main window's client area below the menu bar
NEW_ENTRY_SIZE=305x466
IMPORT_SIZE=304x362

# The arguments of a script that runs the staged program: STAGE_DIR OUTPUT_DIR.
take_stage_arguments() {
    if [ $# -ne 2 ]; then
        echo "usage: $0 STAGE_DIR OUTPUT_DIR" >&2
        exit 2
    fi
    STAGE_DIR=$1
    OUT_DIR=$2
}

# Polls a command every 0.1 s until it succeeds or the given number of seconds has passed.
# The waits are generous: a loaded machine (a parallel test run, sanitizer builds) can take
# many times longer to map a window than an idle one. E2E_PATIENCE multiplies every wait.
E2E_PATIENCE=${E2E_PATIENCE:-3}
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 10 * E2E_PATIENCE))
    while [ "$tries" -gt 0 ]; do
        if "$@"; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    "$@"
}

# ---------------------------------------------------------------------------------------------
# The X server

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
    local screen=$1 n log
    # shellcheck disable=SC2059 # the name pattern is ours
    log=$OUT_DIR/$(printf "$XVFB_LOG_NAME" "$screen")
    for n in $(seq 90 189); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset >"$log" 2>&1 &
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

# ---------------------------------------------------------------------------------------------
# Windows

# Visible top-level windows whose name is exactly the program's title.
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

focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# ---------------------------------------------------------------------------------------------
# Keys and clicks

# Gives the window the keyboard focus and types the keys through XTEST, as a user would.
# Without a window manager the focus is set directly; should that not take, the keys are
# sent to the window itself.
send_keys() {
    local w=$1
    shift
    xdotool windowfocus "$w" 2>/dev/null
    if poll 2 focused_is "$w"; then
        # The server has moved the focus; give the program a moment to take it, as a person
        # would, before the keys arrive (a loaded machine answers slowly).
        sleep 0.3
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
# The program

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

# A fresh copy of the program folder, with any further staged files named; its listing and
# database are kept in WORK to compare.
prepare_copy() {
    local dir=$1 f
    shift
    mkdir -p "$dir" || return 1
    cp "$STAGE_DIR/korvalen" "$STAGE_DIR/dane.kvx" "$STAGE_DIR/probe.mid" "$dir/" || return 1
    for f in "$@"; do
        cp "$STAGE_DIR/$f" "$dir/" || return 1
    done
    cp "$dir/dane.kvx" "$WORK/dane.kvx.before" || return 1
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.before"
}

# Starts the program from the given folder in the background (APP_PID), its output into the
# log. Further arguments go to env before the program's own settings: more -u NAME to drop
# and NAME=VALUE to set.
start_app() {
    local dir=$1 log=$2
    shift 2
    mkdir -p "$WORK/runtime" && chmod 700 "$WORK/runtime"
    # No sound server unless the caller names one: a desktop user's PulseAudio would
    # otherwise be started on demand for the program.
    local sound="PULSE_SERVER=unix:$WORK/runtime/none" arg
    for arg in "$@"; do
        case $arg in
        PULSE_SERVER=*) sound="" ;;
        esac
    done
    env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_SCALE_FACTOR \
        -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI "$@" ${sound:+"$sound"} \
        QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DISPLAY="$DISPLAY" \
        "$dir/korvalen" >"$log" 2>&1 &
    APP_PID=$!
}

# Checks that the database and the folder's listing are as prepare_copy found them. With a
# label (a script with several runs) the lines start with it and name the changed files.
check_folder_untouched() {
    local dir=$1 what=${2:-} prefix="" detail=""
    if [ -n "$what" ]; then
        prefix="$what: "
    fi
    if cmp -s "$WORK/dane.kvx.before" "$dir/dane.kvx"; then
        pass "${prefix}dane.kvx is byte-identical to before"
    else
        fail "${prefix}dane.kvx changed"
    fi
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.after"
    if cmp -s "$WORK/listing.before" "$WORK/listing.after"; then
        pass "${prefix}no file appeared in or vanished from the program folder"
    else
        if [ -n "$what" ]; then
            detail=": $(diff "$WORK/listing.before" "$WORK/listing.after" | grep '^[<>]' |
                tr '\n' ' ')"
        fi
        fail "${prefix}the program folder's files changed$detail"
    fi
}

# ---------------------------------------------------------------------------------------------
# Pictures

screenshot() {
    local file=$1
    if import -window root "$file" 2>"$WORK/import.log"; then
        echo "screenshot: $file"
        return 0
    fi
    cat "$WORK/import.log"
    return 1
}

# True when the picture is not a single colour (prints its standard deviation).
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

# Ends the script: the summary line and the exit status from FAILURES.
finish() {
    local name=$1
    if [ "$FAILURES" -eq 0 ]; then
        echo "PASS: $name (screenshots in $OUT_DIR)"
        exit 0
    fi
    echo "FAIL: $name, $FAILURES check(s) failed (logs and screenshots in $OUT_DIR)"
    exit 1
}

# Types text into whatever holds the keyboard.
type_text() { xdotool type --delay 60 -- "$1"; }

# Ctrl+N in the main window; sets DIALOG to the new-entry window, or fails.
open_new_entry() {
    send_keys "$1" ctrl+n
    DIALOG=$(poll 10 window_sized "$NEW_ENTRY_SIZE")
    if [ -z "$DIALOG" ]; then
        fail "new entry: no window of $NEW_ENTRY_SIZE appeared after Ctrl+N"
        screenshot "$OUT_DIR/nowe-haslo-missing.png"
        return 1
    fi
    pass "new entry: window $DIALOG of $NEW_ENTRY_SIZE is up"
}

# Keeps a picture of the filled new-entry window and clicks its OK.
confirm_new_entry() {
    sleep 0.5 # the last letters reach the fields
    screenshot "$OUT_DIR/nowe-haslo.png"
    # OK: 840,6000 twips, 1215x375 = 56,400 px, 81x25.
    click_and_expect_closed "$DIALOG" "$NEW_ENTRY_SIZE" "new entry" $((56 + 40)) $((400 + 12)) "OK"
}
