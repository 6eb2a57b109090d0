#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the dialogs over the main window: each one stays above the main window and
# keeps the keyboard when the disabled main window is clicked.
#
#   run-e2e-dialogs.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, korvalen-kvx, dane.kvx, probe.mid); the
# program runs from a temporary copy. Screenshots and logs go to OUTPUT_DIR.
#
# Three runs: on Xvfb under openbox; under Weston, with the program on its XWayland server; and
# under Weston natively on Wayland. Weston runs as a window on Xvfb (its X11 back end): that
# gives it a seat, so the clicks and keys typed through XTEST reach it as a user's would and
# it decides itself which window gets them (its headless back end has no input at all).
#
# In each run, for each dialog: new entry (Ctrl+N), import (Ctrl+P), authors, update and
# credits (through the menus):
# 1. the dialog names the main window as its owner: WM_TRANSIENT_FOR on X11, the toplevel's
#    parent (xdg_toplevel.set_parent, read from the program's protocol log) on Wayland;
# 2. a click on the main window beside the dialog leaves the dialog above the main window
#    (_NET_CLIENT_LIST_STACKING under openbox, Weston's own scene graph under Weston);
# 3. keys typed then reach the dialog: a headword, a description and an author go into the
#    new-entry window and Ctrl+Enter saves them (the entry is then in the database, decoded
#    with korvalen-kvx); Return presses the focused OK of the authors, update and credits
#    windows and Esc the import window's Anuluj, and the dialog closes.
# Under Weston natively, the compositor knows the windows by the desktop file's name (the app
# id). Each run ends with Ctrl+Q, Return and exit status 0.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"

APP_ID=example.korvalen.Korvalen
# Weston's screen on the larger Xvfb screen, with room beside it for the pointer to leave it.
WESTON_SIZE=1024x768
OUTER_SCREEN=1280x1024

require_tools Xvfb xdotool xdpyinfo xwininfo xprop import convert cmp awk openbox weston \
    weston-debug Xwayland
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
e2e_setup korvalen-e2e-dialogs

WESTON_PID=""
WESTON_SOCKET=""
XWAYLAND_DISPLAY=""
MODE=""     # openbox, xwayland or wayland
MAIN=""     # the main window: its X id, or on Wayland its title
DIALOG=""   # on X11 the dialog's X id
RUN_DIR=""  # the program folder of the run
APP_LOG=""

stop_weston() {
    if [ -n "$WESTON_PID" ]; then
        kill "$WESTON_PID" 2>/dev/null
        wait "$WESTON_PID" 2>/dev/null
        WESTON_PID=""
    fi
}
trap 'kill_app; stop_weston; cleanup' EXIT

# ---------------------------------------------------------------------------------------------
# Weston

# Weston's settings: no panel, no on-screen keyboard, no animations, XWayland on demand.
write_weston_config() {
    cat >"$WORK/weston.ini" <<'EOF'
[core]
xwayland=true
idle-time=0

[shell]
panel-position=none
animation=none
startup-animation=none
close-animation=none
focus-animation=none

[input-method]
path=
EOF
}

weston_answers() { WAYLAND_DISPLAY=$WESTON_SOCKET weston-debug -l >/dev/null 2>&1; }

# Starts Weston on the X server in DISPLAY, with its socket in the program's runtime folder.
start_weston() {
    local label=$1
    mkdir -p "$WORK/runtime" && chmod 700 "$WORK/runtime" || return 1
    write_weston_config
    WESTON_SOCKET=$WORK/runtime/wayland-e2e
    # Weston appends to its log: a line of an earlier run would name that run's display.
    rm -f "$OUT_DIR/weston-$label.log"
    XDG_RUNTIME_DIR="$WORK/runtime" weston --config="$WORK/weston.ini" \
        --backend=x11-backend.so --use-pixman --width="${WESTON_SIZE%x*}" \
        --height="${WESTON_SIZE#*x}" --socket=wayland-e2e --debug \
        --log="$OUT_DIR/weston-$label.log" >"$OUT_DIR/weston-$label.out" 2>&1 &
    WESTON_PID=$!
    if ! poll 10 weston_answers; then
        stop_weston
        return 1
    fi
    XWAYLAND_DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' \
        "$OUT_DIR/weston-$label.log" | grep -o ':[0-9]*$' | head -n 1)
    echo "weston on $DISPLAY, XWayland on ${XWAYLAND_DISPLAY:-(none)}"
    # Weston takes the pointer only from the moment it enters its window.
    xdotool mousemove 1200 1000 sleep 0.3 mousemove 512 384 sleep 0.3
}

# Weston's window on Xvfb.
weston_window() { xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }'; }

# Gives Weston's window the keyboard of Xvfb; Weston hands it on to the window it chooses.
focus_weston() {
    local w
    w=$(weston_window)
    if [ -z "$w" ] || ! focus_window "$((w))"; then
        echo "note: could not give Weston's window ${w:-(none found)} the keyboard"
    fi
}

# The top-level windows Weston shows, top first, one a line: the title, a tab, the app id
# (empty when it has none), a tab and the rectangle "X1 Y1 X2 Y2".
scene_views() {
    WAYLAND_DISPLAY=$WESTON_SOCKET weston-debug scene-graph 2>/dev/null | awk '
        /top-level window \047/ {
            line = $0
            sub(/.*top-level window \047/, "", line)
            title = line
            sub(/\047.*/, "", title)
            app = ""
            if (line ~ /\047 of /) {
                app = line
                sub(/.*\047 of /, "", app)
                sub(/, 0x[0-9a-f]*\):$/, "", app)
            }
            want = 1
            next
        }
        want && /position:/ {
            s = $0
            sub(/->/, " ", s)
            gsub(/[^0-9-]+/, " ", s)
            split(s, p, " ")
            print title "\t" app "\t" p[1] " " p[2] " " p[3] " " p[4]
            want = 0
        }'
}

# Prints the rectangle of the topmost view of the given title.
view_rect() { scene_views | awk -F '\t' -v t="$1" '$1 == t { print $3; exit }'; }

# Prints the position, top first, of the topmost view of the given title; false when none.
view_rank() { scene_views | awk -F '\t' -v t="$1" '$1 == t { print NR; found = 1; exit } END { exit !found }'; }

untitled_view_shown() { [ -n "$(view_rect '')" ]; }
no_untitled_view() { ! untitled_view_shown; }

# ---------------------------------------------------------------------------------------------
# The program

# Starts the program for the run's mode in the background.
start_program() {
    case $MODE in
    openbox) start_app "$RUN_DIR" "$APP_LOG" ;;
    xwayland) DISPLAY=$XWAYLAND_DISPLAY start_app "$RUN_DIR" "$APP_LOG" WAYLAND_DISPLAY= ;;
    wayland)
        # As start_app does, on Wayland; the protocol log tells whose child each window is.
        env -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
            -u QT_FONT_DPI -u DISPLAY PULSE_SERVER="unix:$WORK/runtime/none" \
            QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WESTON_SOCKET" WAYLAND_DEBUG=client \
            XDG_RUNTIME_DIR="$WORK/runtime" "$RUN_DIR/korvalen" >"$APP_LOG" 2>&1 &
        APP_PID=$!
        ;;
    esac
}

# X11 windows are looked up on the program's own X server.
on_program_display() {
    if [ "$MODE" = xwayland ]; then
        DISPLAY=$XWAYLAND_DISPLAY "$@"
    else
        "$@"
    fi
}

main_is_up() {
    if [ "$MODE" = wayland ]; then
        [ -n "$(view_rect "$TITLE")" ]
    else
        on_program_display main_window >/dev/null
    fi
}

# Starts the program and waits for its main window; sets MAIN.
bring_up_program() {
    start_program
    if ! poll 20 main_is_up; then
        fail "$MODE: the main window did not come up within 20 s"
        screenshot "$OUT_DIR/$MODE-missing.png"
        kill_app
        return 1
    fi
    if [ "$MODE" = wayland ]; then
        MAIN=$TITLE
    else
        MAIN=$(on_program_display main_window)
    fi
    sleep 1 # the first paint and the focus settle
    return 0
}

# Keys for the program: under openbox to its main window, under Weston to whatever Weston
# gives the keyboard. Each argument is one key; a pause lets a menu open between them.
keys_to_main() {
    if [ "$MODE" = openbox ]; then
        focus_window "$MAIN" || echo "note: could not focus the main window $MAIN"
    else
        focus_weston
    fi
    local first=1 key
    for key in "$@"; do
        if [ "$first" -eq 0 ]; then
            sleep 0.5
        fi
        xdotool key "$key"
        first=0
    done
}

shown_dialog_sized() {
    local w
    w=$(on_program_display program_window_sized "$1") && on_program_display window_is_viewable "$w" &&
        echo "$w"
}

# The dialog's rectangle on the screen that is clicked, "X1 Y1 X2 Y2".
dialog_rect() {
    if [ "$MODE" = openbox ]; then
        client_rect "$DIALOG"
    else
        view_rect ''
    fi
}

main_rect() {
    if [ "$MODE" = openbox ]; then
        client_rect "$MAIN"
    else
        view_rect "$TITLE"
    fi
}

client_rect() {
    local x y width height
    read -r x y width height < <(frame_geometry "$1")
    echo "$x $y $((x + width)) $((y + height))"
}

# A point of the first rectangle, well inside it, away from the second one and below the
# first's caption and menus; empty when there is none.
point_beside() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        split(a, m, " "); split(b, d, " ")
        for (fy = 0.45; fy <= 0.9; fy += 0.15) {
            for (fx = 0.05; fx <= 0.95; fx += 0.1) {
                x = int(m[1] + fx * (m[3] - m[1])); y = int(m[2] + fy * (m[4] - m[2]))
                if (x < d[1] - 10 || x > d[3] + 10 || y < d[2] - 10 || y > d[4] + 10) {
                    print x, y; exit
                }
            }
        }
    }'
}

# True when the dialog is above the main window in the window system's stacking order.
dialog_above_main() {
    if [ "$MODE" = openbox ]; then
        local stacking main_at dialog_at
        stacking=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*')
        main_at=$(grep -nx "$(printf '0x%x' "$MAIN")" <<<"$stacking" | cut -d: -f1)
        dialog_at=$(grep -nx "$(printf '0x%x' "$DIALOG")" <<<"$stacking" | cut -d: -f1)
        STACKING="_NET_CLIENT_LIST_STACKING (bottom first): $(tr '\n' ' ' <<<"$stacking")"
        [ -n "$main_at" ] && [ -n "$dialog_at" ] && [ "$dialog_at" -gt "$main_at" ]
    else
        local main_at dialog_at
        main_at=$(view_rank "$TITLE")
        dialog_at=$(view_rank '')
        STACKING="Weston's windows (top first): $(scene_views | cut -f1,3 | sed "s/^\t/''\t/" |
            tr '\t\n' ' ;')"
        [ -n "$main_at" ] && [ -n "$dialog_at" ] && [ "$dialog_at" -lt "$main_at" ]
    fi
}

dialog_closed() {
    if [ "$MODE" = openbox ]; then
        ! window_is_viewable "$DIALOG"
    else
        no_untitled_view
    fi
}

# ---------------------------------------------------------------------------------------------
# The checks

# The owner the dialog names: on X11 its WM_TRANSIENT_FOR, on Wayland the parent given to the
# toplevel made since the protocol log had the given number of lines.
check_owner() {
    local name=$1 log_mark=$2
    if [ "$MODE" = wayland ]; then
        local main_toplevel dialog_toplevel parent
        main_toplevel=$(grep -o "xdg_toplevel@[0-9]*\.set_title(\"${TITLE//./\\.}\")" "$APP_LOG" |
            tail -n 1 | cut -d. -f1)
        dialog_toplevel=$(tail -n "+$log_mark" "$APP_LOG" |
            grep -o 'xdg_toplevel@[0-9]*\.set_title("")' | tail -n 1 | cut -d. -f1)
        parent=$(tail -n "+$log_mark" "$APP_LOG" |
            grep -o "$dialog_toplevel\.set_parent([a-z_]*@[0-9]*)" | tail -n 1 |
            sed 's/.*(\(.*\))/\1/')
        if [ -n "$main_toplevel" ] && [ -n "$dialog_toplevel" ] && [ "$parent" = "$main_toplevel" ]; then
            pass "$MODE: $name: its toplevel $dialog_toplevel has the main window's $main_toplevel as parent"
        else
            fail "$MODE: $name: its toplevel ${dialog_toplevel:-(none found)} has the parent" \
                "'${parent:-none}', not the main window's ${main_toplevel:-(none found)}"
        fi
        return
    fi
    local owner
    owner=$(on_program_display xprop -id "$DIALOG" WM_TRANSIENT_FOR 2>/dev/null |
        grep -o '0x[0-9a-f]*$')
    if [ -n "$owner" ] && [ "$((owner))" -eq "$MAIN" ]; then
        pass "$MODE: $name: WM_TRANSIENT_FOR is the main window ($owner)"
    else
        fail "$MODE: $name: WM_TRANSIENT_FOR is '${owner:-not set}', not the main window" \
            "($(printf '0x%x' "$MAIN"))"
    fi
}

# Opens a dialog with the given keys and waits for it; sets DIALOG on X11.
open_one() {
    local name=$1 size=$2
    shift 2
    keys_to_main "$@"
    if [ "$MODE" = wayland ]; then
        poll 10 untitled_view_shown || {
            fail "$MODE: $name: no untitled window appeared after $*"
            return 1
        }
    else
        DIALOG=$(poll 10 shown_dialog_sized "$size")
        if [ -z "$DIALOG" ]; then
            fail "$MODE: $name: no window of $size appeared after $*"
            return 1
        fi
    fi
    if [ "$MODE" = xwayland ]; then
        poll 5 untitled_view_shown # Weston maps it a moment after the X server
    fi
    sleep 0.5 # it paints and takes the keyboard
    return 0
}

# Clicks the main window beside the dialog and checks the dialog stays above it.
click_main_beside() {
    local name=$1 point
    point=$(point_beside "$(main_rect)" "$(dialog_rect)")
    if [ -z "$point" ]; then
        fail "$MODE: $name: no point of the main window ($(main_rect)) lies beside the dialog ($(dialog_rect))"
        return 1
    fi
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove $point sleep 0.2 click 1
    sleep 1 # the window manager restacks and moves the focus
    if poll 2 dialog_above_main; then
        pass "$MODE: $name: after a click on the main window at $point the dialog is still above it: $STACKING"
    else
        fail "$MODE: $name: after a click on the main window at $point the dialog is under it: $STACKING"
    fi
    screenshot "$OUT_DIR/$MODE-$name-clicked.png" >/dev/null
}

# The keys, typed to whatever has the keyboard now, close the dialog.
keys_close_dialog() {
    local name=$1 what=$2
    shift 2
    xdotool key "$@"
    if poll 5 dialog_closed; then
        pass "$MODE: $name: $what reached the dialog: it closed"
        return 0
    fi
    fail "$MODE: $name: $what did not reach the dialog: it is still open"
    return 1
}

# A dialog that would not close is left behind with the program: the next starts afresh.
restart_program() {
    kill_app
    bring_up_program
}

HEADWORD_TYPED=""

check_new_entry() {
    local mark headword="Okno nad oknem $MODE"
    mark=$(($(wc -l <"$APP_LOG") + 1))
    open_one nowe-haslo "$NEW_ENTRY_SIZE" ctrl+n || return 1
    check_owner nowe-haslo "$mark"
    click_main_beside nowe-haslo
    type_text "$headword"
    xdotool key Tab
    type_text "Wpisane po kliknieciu w okno glowne."
    xdotool key Tab
    type_text "Jan Testowy"
    sleep 0.5
    screenshot "$OUT_DIR/$MODE-nowe-haslo-typed.png" >/dev/null
    if keys_close_dialog nowe-haslo "the headword, description and author typed and Ctrl+Enter" \
        ctrl+Return; then
        HEADWORD_TYPED=$headword
        return 0
    fi
    return 1
}

# One of the dialogs closed by a key: name, size, the closing key, the keys that open it.
check_closed_by_key() {
    local name=$1 size=$2 key=$3 mark
    shift 3
    mark=$(($(wc -l <"$APP_LOG") + 1))
    open_one "$name" "$size" "$@" || return 1
    check_owner "$name" "$mark"
    click_main_beside "$name"
    keys_close_dialog "$name" "$key" "$key"
}

# Ctrl+Q, Return: the program ends with status 0.
end_program() {
    keys_to_main ctrl+q
    sleep 1 # the question comes up and takes the keyboard
    xdotool key Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "$MODE: the program did not end within 10 s of Ctrl+Q, Return"
        screenshot "$OUT_DIR/$MODE-not-ended.png"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "$MODE: exit status 0"
    else
        fail "$MODE: exit status $APP_STATUS, expected 0"
    fi
}

check_saved_entry() {
    if [ -z "$HEADWORD_TYPED" ]; then
        return
    fi
    if ! "$RUN_DIR/korvalen-kvx" decode "$RUN_DIR/dane.kvx" >"$WORK/after.txt" 2>"$WORK/decode.log"; then
        fail "$MODE: korvalen-kvx cannot decode the saved dane.kvx: $(cat "$WORK/decode.log")"
        return
    fi
    records_of "$WORK/after.txt" >"$WORK/after.records"
    if has_headword "$WORK/after.records" "$HEADWORD_TYPED"; then
        pass "$MODE: the database holds the entry '$HEADWORD_TYPED' typed after the click"
    else
        fail "$MODE: the database has no entry '$HEADWORD_TYPED'"
    fi
}

# Under Weston natively: the app id of every window is the desktop file's name.
check_app_id() {
    local ids
    ids=$(scene_views | awk -F '\t' -v t="$TITLE" '$1 == t { print $2 }' | sort -u)
    if [ "$ids" = "$APP_ID" ]; then
        pass "$MODE: Weston knows the main window by the app id $APP_ID"
    else
        fail "$MODE: Weston knows the main window by the app id '${ids:-none}', not $APP_ID"
    fi
}

run_dialogs() {
    MODE=$1
    echo "== $MODE"
    RUN_DIR="$WORK/$MODE"
    APP_LOG="$OUT_DIR/$MODE.log"
    HEADWORD_TYPED=""
    if ! start_xvfb "${OUTER_SCREEN}x24"; then
        fail "$MODE: could not start Xvfb"
        return
    fi
    if [ "$MODE" = openbox ]; then
        if ! start_wm "$MODE"; then
            fail "$MODE: openbox did not take charge of the screen"
            stop_xvfb
            return
        fi
    elif ! start_weston "$MODE"; then
        fail "$MODE: Weston did not start (see $OUT_DIR/weston-$MODE.log)"
        stop_xvfb
        return
    elif [ "$MODE" = xwayland ] && [ -z "$XWAYLAND_DISPLAY" ]; then
        fail "$MODE: Weston offers no XWayland server (see $OUT_DIR/weston-$MODE.log)"
        stop_weston
        stop_xvfb
        return
    fi
    prepare_copy "$RUN_DIR" korvalen-kvx || {
        fail "$MODE: could not copy the program"
        stop_weston
        stop_xvfb
        return
    }
    if bring_up_program; then
        if [ "$MODE" = wayland ]; then
            check_app_id
        fi
        # The buttons' keys: Esc presses the import window's Anuluj, Return the focused OK of
        # the others.
        check_new_entry || restart_program
        check_closed_by_key import "$IMPORT_SIZE" Escape ctrl+p || restart_program
        check_closed_by_key autorzy 305x362 Return alt+o u || restart_program
        check_closed_by_key aktualizacja 354x214 Return alt+o k || restart_program
        check_closed_by_key info 274x506 Return alt+i || restart_program
        if [ -n "$APP_PID" ]; then
            end_program
        fi
        check_saved_entry
    fi
    stop_weston
    stop_xvfb
}

run_dialogs openbox
run_dialogs xwayland
run_dialogs wayland
finish "e2e dialogs"
