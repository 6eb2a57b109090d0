#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the program's windows as the window system sees them, on Xvfb without a
# window manager and under openbox.
#
#   run-e2e-windows.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, dane.kvx, probe.mid); the program runs
# from a temporary copy. Screenshots and logs go to OUTPUT_DIR.
#
# On 800x600, 1024x768 and 1600x1200 screens (and at QT_SCALE_FACTOR=2 on the larger one):
# 1. the main window comes up centred on the screen, its frame included where openbox gives
#    it one (the centres within 2 px), titled "Korvalen 1.0" in WM_NAME and _NET_WM_NAME;
# 2. on 1024x768 and 800x600, the splash (hidden by then, still there) and every dialog — new
#    entry (Ctrl+N), import (Ctrl+P), authors, update and credits (through the menus) — have
#    an empty caption in every title property the window system keeps, and the dialogs are
#    centred too, each of its size at 96 dpi;
# 3. Ctrl+Q, Return: exit status 0 within EXIT_LIMIT_MS of the answer.
# At 150 % on 1366x768 and on 1024x768 and at 200 % on 1920x1080 (QT_FONT_DPI) the main window,
# laid out smaller, lies on the screen, frame and all, as it does in every other run; with a
# panel along the top of the 1366x768 screen it lies in the rest of it, centred there.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
SPLASH_SIZE=300x120

require_tools Xvfb xdotool xdpyinfo xwininfo xprop xmessage import convert cmp openbox
require_stage_files korvalen dane.kvx probe.mid
e2e_setup korvalen-e2e-windows

check_centred() {
    local w=$1 what=$2
    if poll 5 centred_on_screen "$w"; then
        pass "$what is centred: $CENTRING"
    else
        fail "$what is not centred: $CENTRING"
    fi
}

# The window, its frame included, lies in the screen's work area: no edge, and so no menu, off
# the screen or under a panel.
check_on_screen() {
    local w=$1 what=$2 x y width height ax ay aw ah area
    read -r x y width height < <(frame_geometry "$w")
    read -r ax ay aw ah < <(work_area)
    area="the work area ${aw}x$ah+$ax+$ay of $(screen_size)"
    if [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + width)) -le $((ax + aw)) ] &&
        [ $((y + height)) -le $((ay + ah)) ]; then
        pass "$what lies in $area: frame ${width}x$height at +$x+$y"
    else
        fail "$what does not fit $area: frame ${width}x$height at +$x+$y"
    fi
}

# A panel of 40 px along the top of the screen, which the window manager keeps windows off
# (_NET_WM_STRUT): an xmessage window that claims the strip.
PANEL_PID=""
start_panel() {
    local panel
    xmessage -name korvalen-panel -geometry "${1%x*}x40+0+0" panel >/dev/null 2>&1 &
    PANEL_PID=$!
    panel=$(poll 5 xdotool search --name '^korvalen-panel$') || return 1
    xprop -id "${panel%%$'\n'*}" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 40, 0" &&
        poll 5 work_area_below_panel >/dev/null
}
work_area_below_panel() { [ "$(work_area | cut -d' ' -f2)" = 40 ]; }
stop_panel() {
    if [ -n "$PANEL_PID" ]; then
        kill "$PANEL_PID" 2>/dev/null
        wait "$PANEL_PID" 2>/dev/null
        PANEL_PID=""
    fi
}

check_untitled() {
    local w=$1 what=$2
    if untitled "$w"; then
        pass "$what has an empty caption: $(title_properties "$w" | tr '\n' ' ')"
    else
        fail "$what carries a name: $(title_properties "$w" | tr '\n' ' ')"
    fi
}

# Opens a dialog, checks its names and its place, and closes it with a click on its OK or
# Anuluj at the given point.
check_dialog() {
    local main=$1 size=$2 name=$3 x=$4 y=$5
    shift 5
    local client
    open_dialog "$main" "$size" "$LABEL_NAME-$name" "$@" || return
    # Under a window manager the window found by its size may be the frame round it; the
    # names are on the program's own window.
    client=$(program_window_sized "$size")
    if [ -z "$client" ]; then
        fail "$LABEL: $name: none of the program's windows is $size"
        return
    fi
    check_untitled "$client" "$LABEL: $name"
    check_centred "$client" "$LABEL: $name"
    click_and_expect_closed "$DIALOG" "$size" "$LABEL: $name" "$x" "$y" "its button"
}

# One run: the screen, "openbox" or "none", "dialogs" or "main", and settings for the program.
run_windows() {
    local screen=$1 wm=$2 depth=$3 main box splash
    shift 3
    LABEL=$screen
    LABEL_NAME=$screen
    if [ "$wm" != none ]; then
        LABEL="$LABEL $wm"
        LABEL_NAME="$LABEL_NAME-$wm"
    fi
    if [ $# -gt 0 ]; then
        LABEL="$LABEL $*"
        LABEL_NAME="$LABEL_NAME-${*//[^A-Za-z0-9]/_}"
    fi
    echo "== $LABEL"
    local dir="$WORK/$LABEL_NAME"
    if ! start_xvfb "${screen}x24"; then
        fail "$LABEL: could not start Xvfb"
        return
    fi
    if [ "$wm" != none ] && ! start_wm "$LABEL_NAME"; then
        fail "$LABEL: openbox did not take charge of the screen"
        stop_xvfb
        return
    fi
    if [ "$wm" = openbox-panel ] && ! start_panel "$screen"; then
        fail "$LABEL: the panel did not take its strip of the screen"
        stop_panel
        stop_xvfb
        return
    fi
    prepare_copy "$dir" || {
        fail "$LABEL: could not copy the program"
        stop_panel
        stop_xvfb
        return
    }
    start_app "$dir" "$OUT_DIR/$LABEL_NAME.log" "$@"

    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "$LABEL: no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        screenshot "$OUT_DIR/$LABEL_NAME-missing.png"
        kill_app
        stop_panel
        stop_xvfb
        return
    fi
    check_centred "$main" "$LABEL: the main window"
    check_on_screen "$main" "$LABEL: the main window"
    screenshot "$OUT_DIR/$LABEL_NAME-main-window.png" >/dev/null
    if titled "$main" "$TITLE"; then
        pass "$LABEL: the main window is titled '$TITLE'"
    else
        fail "$LABEL: the main window's names: $(title_properties "$main" | tr '\n' ' ')"
    fi

    if [ "$depth" = dialogs ]; then
        splash=$(program_window_sized "$SPLASH_SIZE")
        if [ -n "$splash" ]; then
            check_untitled "$splash" "$LABEL: the splash"
        else
            fail "$LABEL: no window of the program is $SPLASH_SIZE (the splash)"
        fi
        # The buttons, in pixels of each window: Anuluj of the new-entry window at 160,400
        # and of the import window at 168,320, OK of the others at 108,328, 136,176 and
        # 96,464; each 81x25.
        check_dialog "$main" "$NEW_ENTRY_SIZE" nowe-haslo 200 412 ctrl+n
        check_dialog "$main" "$IMPORT_SIZE" import 208 332 ctrl+p
        check_dialog "$main" 305x362 autorzy 148 340 alt+o u
        check_dialog "$main" 354x214 aktualizacja 176 188 alt+o k
        check_dialog "$main" 274x506 info 136 476 alt+i
    fi

    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "$LABEL: no question appeared after Ctrl+Q"
        screenshot "$OUT_DIR/$LABEL_NAME-no-question.png"
        kill_app
        stop_panel
        stop_xvfb
        return
    fi
    if titled "$box" 'Wyjście'; then
        pass "$LABEL: the question is titled 'Wyjście'"
    else
        fail "$LABEL: the question's names: $(title_properties "$box" | tr '\n' ' ')"
    fi
    answer_and_time_exit "$box" Return
    if [ -z "$APP_STATUS" ]; then
        fail "$LABEL: the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "$LABEL: exit status 0"
    else
        fail "$LABEL: exit status $APP_STATUS, expected 0"
    fi
    check_exit_time "$LABEL"
    check_folder_untouched "$dir" "$LABEL"
    stop_panel
    stop_xvfb
}

run_windows 1024x768 none dialogs
run_windows 1024x768 openbox dialogs
run_windows 1600x1200 none main
run_windows 1600x1200 openbox main
run_windows 1600x1200 none main QT_SCALE_FACTOR=2
# The smallest screen taken, at 96 dpi: the layout fits it and keeps every size in twips as given.
run_windows 800x600 openbox dialogs
# Screens the layout does not fit at their DPI: it is laid out smaller, and still centred.
run_windows 1366x768 openbox main QT_FONT_DPI=144
run_windows 1920x1080 openbox main QT_FONT_DPI=192
run_windows 1024x768 openbox main QT_FONT_DPI=144
run_windows 1366x768 openbox-panel main QT_FONT_DPI=144
finish "e2e windows"
