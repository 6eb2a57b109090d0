# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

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
WM_PID=""
SOUND_SERVER_PID=""
APP_PID=""
MAIN=""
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
    stop_sound_server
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
    stop_wm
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
# The window manager: openbox, with Debian's settings (its own folder for the user's, so
# nothing of this machine's user comes in). Without one the program's windows are placed
# exactly where it asks and have no frame.

wm_in_charge() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts openbox on DISPLAY and waits until it manages the screen; the label names its log.
start_wm() {
    local label=$1
    mkdir -p "$WORK/wm-config" || return 1
    XDG_CONFIG_HOME="$WORK/wm-config" openbox --sm-disable >"$OUT_DIR/openbox-$label.log" 2>&1 &
    WM_PID=$!
    if poll 10 wm_in_charge; then
        echo "openbox on $DISPLAY"
        return 0
    fi
    stop_wm
    return 1
}

stop_wm() {
    if [ -n "$WM_PID" ]; then
        kill "$WM_PID" 2>/dev/null
        wait "$WM_PID" 2>/dev/null
        WM_PID=""
    fi
}

# ---------------------------------------------------------------------------------------------
# A sound server that takes connections and never answers, as a hung one does: PulseAudio
# clients that reach it wait half a minute for their own time-out. Start the program with
# PULSE_SERVER=unix:PATH.

start_silent_sound_server() {
    local path=$1
    python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
time.sleep(3600)' "$path" &
    SOUND_SERVER_PID=$!
    poll 5 test -S "$path"
}

stop_sound_server() {
    if [ -n "$SOUND_SERVER_PID" ]; then
        kill "$SOUND_SERVER_PID" 2>/dev/null
        wait "$SOUND_SERVER_PID" 2>/dev/null
        SOUND_SERVER_PID=""
    fi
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

# Prints the first of the given windows that is at least MAIN_MIN_WIDTH wide.
first_wide_window() {
    local w width
    for w in "$@"; do
        width=$(window_width "$w")
        if [ -n "$width" ] && [ "$width" -ge "$MAIN_MIN_WIDTH" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# Prints the id of a visible program-titled window at least MAIN_MIN_WIDTH wide.
# shellcheck disable=SC2046 # one window id a word
main_window() { first_wide_window $(titled_windows); }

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

# The screen's size in pixels, "WIDTHxHEIGHT".
screen_size() { xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }'; }

# The window's outer rectangle, "X Y WIDTH HEIGHT", with the frame that a window manager
# reports for it (_NET_FRAME_EXTENTS: left, right, top, bottom), if any.
frame_geometry() {
    local w=$1 x y width height extents left=0 right=0 top=0 bottom=0
    read -r x y width height < <(xwininfo -id "$w" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { print x, y, w, h }')
    extents=$(xprop -id "$w" -notype _NET_FRAME_EXTENTS 2>/dev/null)
    if [[ $extents == *" = "* ]]; then
        IFS=', ' read -r left right top bottom <<<"${extents#* = }"
    fi
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# The area windows are placed in, "X Y WIDTH HEIGHT": the window manager's work area (the
# screen less its panels, _NET_WORKAREA), or the whole screen without a window manager.
work_area() {
    local area size x y width height
    area=$(xprop -root -notype _NET_WORKAREA 2>/dev/null)
    if [[ $area == *" = "* ]]; then
        IFS=', ' read -r x y width height _ <<<"${area#* = }"
        echo "$x $y $width $height"
        return
    fi
    size=$(screen_size)
    echo "0 0 ${size%x*} ${size#*x}"
}

# True when the window's centre, frame included, is within 2 px of the centre of the screen's
# work area in both directions. Sets CENTRING to a description of both.
centred_on_screen() {
    local w=$1 x y width height size dx dy ax ay aw ah
    read -r x y width height < <(frame_geometry "$w")
    read -r ax ay aw ah < <(work_area)
    size=$(screen_size)
    # Twice the distance, to stay in whole pixels.
    dx=$((2 * (x - ax) + width - aw))
    dy=$((2 * (y - ay) + height - ah))
    CENTRING="frame ${width}x$height at +$x+$y on a $size screen, centre off by $((dx / 2)),$((dy / 2)) px"
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}

# Prints NAME=VALUE for each title property the window has (VALUE as xprop prints it: quoted,
# or nothing for an empty one).
title_properties() {
    local w=$1 p line
    for p in WM_NAME _NET_WM_NAME WM_ICON_NAME _NET_WM_ICON_NAME; do
        line=$(LC_ALL=C.UTF-8 xprop -id "$w" -notype "$p" 2>/dev/null)
        if [[ $line == *" = "* ]]; then
            echo "$p=${line#* = }"
        fi
    done
}

# True when every title property the window has is empty, and it has WM_NAME or _NET_WM_NAME.
untitled() {
    local properties
    properties=$(title_properties "$1")
    grep -qE '^(WM_NAME|_NET_WM_NAME)=' <<<"$properties" && ! grep -qv '=$' <<<"$properties"
}

# True when WM_NAME and _NET_WM_NAME both are exactly the given title.
titled() {
    local properties
    properties=$(title_properties "$1")
    grep -qxF "WM_NAME=\"$2\"" <<<"$properties" && grep -qxF "_NET_WM_NAME=\"$2\"" <<<"$properties"
}

# Prints the id of one of the program's windows, shown or hidden, of exactly the given size.
program_window_sized() {
    local size=$1 w
    for w in $(xdotool search --pid "$APP_PID" 2>/dev/null); do
        if [ "$(window_width "$w")x$(window_height "$w")" = "$size" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# ---------------------------------------------------------------------------------------------
# Keys and clicks

# Gives the window the keyboard focus and types the keys through XTEST, as a user would.
# Without a window manager the focus is set directly; should that not take, the keys are
# sent to the window itself.
send_keys() {
    local w=$1
    shift
    if focus_window "$w"; then
        xdotool key "$@"
    else
        echo "note: could not focus window $w; sending $* to it directly"
        xdotool key --window "$w" "$@"
    fi
}

# Gives the window the keyboard focus; false when the server did not move it there.
focus_window() {
    xdotool windowfocus "$1" 2>/dev/null
    if poll 2 focused_is "$1"; then
        # The server has moved the focus; give the program a moment to take it, as a person
        # would, before the keys arrive (a loaded machine answers slowly).
        sleep 0.3
        return 0
    fi
    return 1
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

# The longest the program may take from the answer that ends it to its exit status.
EXIT_LIMIT_MS=300

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Answers a box that ends the program with the given key and waits up to 10 s for the exit,
# watching closely; sets APP_STATUS as wait_for_exit does and EXIT_MS to the milliseconds from
# the key to the exit status.
answer_and_time_exit() {
    local box=$1 key=$2 start tries=2000 target=()
    if ! focus_window "$box"; then
        echo "note: could not focus window $box; sending $key to it directly"
        target=(--window "$box")
    fi
    APP_STATUS=""
    EXIT_MS=""
    start=$(now_ms)
    xdotool key "${target[@]}" "$key"
    while app_running && [ "$tries" -gt 0 ]; do
        sleep 0.005
        tries=$((tries - 1))
    done
    if app_gone; then
        EXIT_MS=$(($(now_ms) - start))
        wait "$APP_PID"
        APP_STATUS=$?
        APP_PID=""
    fi
}

# Passes when the timed exit came within EXIT_LIMIT_MS; prints the figure either way.
check_exit_time() {
    local what=$1
    if [ -z "$EXIT_MS" ]; then
        return
    fi
    if [ "$EXIT_MS" -le "$EXIT_LIMIT_MS" ]; then
        pass "$what: the process ended $EXIT_MS ms after the answer (limit $EXIT_LIMIT_MS ms)"
    else
        fail "$what: the process ended $EXIT_MS ms after the answer (limit $EXIT_LIMIT_MS ms)"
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

# Waits up to 20 s for the started program's main window and sets MAIN to it; without one,
# fails, keeps a screenshot NAME-main-missing.png in OUT_DIR and stops the program.
wait_for_main_window() {
    local name=$1
    MAIN=$(poll 20 main_window)
    if [ -n "$MAIN" ]; then
        return 0
    fi
    fail "no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
    screenshot "$OUT_DIR/$name-main-missing.png"
    kill_app
    return 1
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

# Puts the Polish letters on spare key codes of the server's keyboard map for good. Without
# them xdotool lends a key code for each such letter and takes it back right after the key,
# and a program that reads the map a moment late loses the letter. The codes are taken from
# 240 upward, passing over any that the modifier map holds: a letter on such a code would
# come with the modifier (Meta, that is Alt) held.
map_polish_letters() {
    local code=240 pair modifiers
    modifiers=$(xmodmap -pm | grep -o '(0x[0-9a-f]*)' | tr -d '()')
    for pair in "aogonek Aogonek" "cacute Cacute" "eogonek Eogonek" "lstroke Lstroke" \
        "nacute Nacute" "oacute Oacute" "sacute Sacute" "zacute Zacute" "zabovedot Zabovedot"; do
        while printf '%s\n' "$modifiers" | grep -qix "$(printf '0x%x' "$code")"; do
            code=$((code + 1))
        done
        xmodmap -e "keycode $code = $pair" || return 1
        code=$((code + 1))
    done
}

# An 800x600 X server whose keyboard map has the Polish letters, for the scripts that type; fails
# with a FAIL line when either cannot be had.
start_typing_screen() {
    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return 1
    fi
    if ! map_polish_letters; then
        fail "could not put the Polish letters on the keyboard map"
        return 1
    fi
}

# ---------------------------------------------------------------------------------------------
# The database, decoded

# The records of a decoded database, one line each: "A<tab>author" or "E<tab>headword<tab>
# description". Records are separated by blank lines; an author's has one line, an entry's two.
records_of() {
    awk 'BEGIN { RS = ""; FS = "\n" }
        NF == 1 { print "A\t" $1; next }
        NF == 2 { print "E\t" $1 "\t" $2; next }
        { print "?\t" $0 }' "$1"
}

# True when the records hold exactly this one: a kind (A or E) and its fields.
has_record() {
    local file=$1 line
    shift
    line=$(printf '%s\t' "$@")
    grep -qxF -- "${line%$'\t'}" "$file"
}

has_headword() { awk -F '\t' -v h="$2" '$1 == "E" && $2 == h { found = 1 } END { exit !found }' "$1"; }

# The description of the headword in the records (a headword stands once).
description_of() { awk -F '\t' -v h="$2" '$1 == "E" && $2 == h { print $3; exit }' "$1"; }

# The database of the program folder as records, in WORK/now.records; false when it cannot be
# decoded.
decode_now() {
    "$1/korvalen-kvx" decode "$1/dane.kvx" >"$WORK/now.txt" 2>"$WORK/decode.log" &&
        records_of "$WORK/now.txt" >"$WORK/now.records"
}

# True when the program folder's database holds no entry of the headword.
no_entry() { decode_now "$1" && ! has_headword "$WORK/now.records" "$2"; }

# same_records EXPECTED ACTUAL WHAT: passes with WHAT when the two record files hold the same
# records in any order, and fails with the first of the differences otherwise.
same_records() {
    local expected=$1 actual=$2 what=$3
    LC_ALL=C sort "$expected" >"$expected.sorted"
    LC_ALL=C sort "$actual" >"$actual.sorted"
    if cmp -s "$expected.sorted" "$actual.sorted"; then
        pass "database: $what"
    else
        fail "database: records differ from the expected ones:" \
            "$(diff "$expected.sorted" "$actual.sorted" | grep '^[<>]' | head -n 6 | tr '\n' '|')"
    fi
}

# Visible windows by their exact name (the message boxes are titled).
# Prints the first visible window of that name; false when there is none, so poll waits.
named_window() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && echo "$w"
}
no_named_window() { [ -z "$(named_window "$1")" ]; }

# Types text into whatever holds the keyboard.
type_text() { xdotool type --delay 60 -- "$1"; }

# Waits for the window to have the keyboard, without giving it the focus.
expect_keyboard_at() {
    local window=$1 name=$2
    if poll 5 focused_is "$window"; then
        pass "$name: the window has the keyboard"
        return 0
    fi
    fail "$name: the keyboard is at $(xdotool getwindowfocus 2>/dev/null), not at the window"
    return 1
}

# open_by_keys SIZE NAME KEY...: presses the keys one after another to whatever holds the
# keyboard and waits for a window of SIZE, which must then have the keyboard; sets DIALOG.
open_by_keys() {
    local size=$1 name=$2
    shift 2
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.4 # a menu opens and takes the keyboard
    done
    DIALOG=$(poll 10 window_sized "$size")
    if [ -z "$DIALOG" ]; then
        fail "$name: no window of $size appeared after $*"
        screenshot "$OUT_DIR/$name-missing.png"
        return 1
    fi
    pass "$name: window of $size is up after $*"
    expect_keyboard_at "$DIALOG" "$name"
}

# close_by_keys SIZE NAME KEY...: presses the keys together and expects the window of SIZE to
# go away.
close_by_keys() {
    local size=$1 name=$2
    shift 2
    xdotool key "$@"
    if poll 5 no_window_sized "$size"; then
        pass "$name: $* closes the window"
    else
        fail "$name: the window is still up after $*"
        screenshot "$OUT_DIR/$name-still-up.png"
        return 1
    fi
}

# The one step of a keyboard-only run that is not a key: the X server's focus goes to the main
# window, as a window manager gives it to a new window; then only keys. Stops the program when
# the window does not get the keyboard.
keyboard_to_main_window() {
    xdotool windowfocus "$1" 2>/dev/null
    if ! expect_keyboard_at "$1" "start"; then
        kill_app
        return 1
    fi
    sleep 0.3
}

# Ctrl+Q in the main window and Enter in the question: the program ends with status 0.
quit_by_keys() {
    local main=$1 box
    expect_keyboard_at "$main" "exit"
    xdotool key ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "exit: no question appeared after Ctrl+Q"
        return 1
    fi
    expect_keyboard_at "$box" "exit"
    xdotool key Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "exit: the program did not end within 10 s of Enter"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "exit: status 0"
    else
        fail "exit: status $APP_STATUS, expected 0"
    fi
}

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
