#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the staged program on a real X server (Xvfb), without a window manager
# and under openbox.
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
# Each runs without a window manager and under openbox, and the first once more with a sound
# server that never answers and once with a binary whose name is not UTF-8 (the byte 0xB1,
# "ą" in ISO-8859-2), started through a link. Every exit status must come within
# EXIT_LIMIT_MS of the answer.

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"

require_tools Xvfb xdotool xdpyinfo xwininfo xprop import convert cmp openbox python3
require_stage_files korvalen dane.kvx probe.mid
e2e_setup korvalen-e2e

# ---------------------------------------------------------------------------------------------
# Starts Xvfb of the given size and, with "openbox", the window manager. The label names the run.
start_screen() {
    local screen=$1 wm=$2 label=$3
    if ! start_xvfb "$screen"; then
        fail "$label: could not start Xvfb"
        return 1
    fi
    if [ "$wm" = openbox ] && ! start_wm "$label"; then
        fail "$label: openbox did not take charge of the screen"
        stop_xvfb
        return 1
    fi
}

# The first run; with "hung" the program's sound server takes its connection and never answers;
# with "not-utf8" the binary's name is not UTF-8 and "korvalen" is a link to it.
run_normal_screen() {
    local wm=$1 sound=$2 binary=${3:-} label="800x600" name=normal main box width
    local env=()
    if [ "$wm" = openbox ]; then
        label="$label openbox"
        name="$name-openbox"
    fi
    if [ "$sound" = hung ]; then
        label="$label, hung sound server"
        name="$name-hung-sound"
        env=(PULSE_SERVER="unix:$WORK/pulse-$name")
    fi
    if [ "$binary" = not-utf8 ]; then
        label="$label, binary not named in UTF-8"
        name="$name-binary-not-utf8"
    fi
    echo "== $label: start, Ctrl+Q, Yes"
    local dir="$WORK/$name"
    start_screen 800x600x24 "$wm" "$label" || return
    prepare_copy "$dir" || {
        fail "$label: could not copy the program"
        return
    }
    if [ "$binary" = not-utf8 ]; then
        if ! mv "$dir/korvalen" "$dir/korvalen-"$'\xb1' ||
            ! ln -s "korvalen-"$'\xb1' "$dir/korvalen"; then
            fail "$label: could not rename the program"
            stop_xvfb
            return
        fi
        find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.before"
    fi
    if [ "$sound" = hung ] && ! start_silent_sound_server "$WORK/pulse-$name"; then
        fail "$label: could not start the silent sound server"
        stop_xvfb
        return
    fi
    start_app "$dir" "$OUT_DIR/$name.log" "${env[@]}"

    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "$label: no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        app_running || echo "the program has already ended"
        screenshot "$OUT_DIR/$name-main-window.png"
        kill_app
        stop_sound_server
        stop_xvfb
        return
    fi
    width=$(window_width "$main")
    pass "$label: main window $main is up, $width px wide"

    if screenshot "$OUT_DIR/$name-main-window.png"; then
        if not_uniform "$OUT_DIR/$name-main-window.png"; then
            pass "$label: the screenshot shows more than one colour"
        else
            fail "$label: the screenshot is a single colour"
        fi
    else
        fail "$label: could not take a screenshot"
    fi

    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "$label: no question appeared after Ctrl+Q"
        kill_app
        stop_sound_server
        stop_xvfb
        return
    fi
    width=$(window_width "$box")
    pass "$label: Ctrl+Q shows '$(xdotool getwindowname "$box" 2>/dev/null)' ($width px wide)"
    if app_running; then
        pass "$label: the program still runs while it asks"
    else
        fail "$label: the program ended before the question was answered"
    fi
    screenshot "$OUT_DIR/$name-question.png" >/dev/null

    answer_and_time_exit "$box" Return
    if [ -z "$APP_STATUS" ]; then
        fail "$label: the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "$label: exit status 0"
    else
        fail "$label: exit status $APP_STATUS, expected 0"
    fi
    check_exit_time "$label"
    check_folder_untouched "$dir" "$label"
    stop_sound_server
    stop_xvfb
}

run_narrow_screen() {
    local wm=$1 label="799x600" name=narrow box width
    if [ "$wm" = openbox ]; then
        label="$label openbox"
        name="$name-openbox"
    fi
    echo "== $label: resolution notice, Return, exit status 1"
    local dir="$WORK/$name"
    start_screen 799x600x24 "$wm" "$label" || return
    prepare_copy "$dir" || {
        fail "$label: could not copy the program"
        return
    }
    start_app "$dir" "$OUT_DIR/$name.log"

    box=$(poll 20 small_titled_window)
    if [ -z "$box" ]; then
        fail "$label: no notice titled '$TITLE' within 20 s"
        main_window >/dev/null && echo "the main window is showing"
        screenshot "$OUT_DIR/$name-refused.png"
        kill_app
        stop_xvfb
        return
    fi
    width=$(window_width "$box")
    pass "$label: notice $box titled '$TITLE' is up, $width px wide"
    if main_window >/dev/null; then
        fail "$label: a window at least $MAIN_MIN_WIDTH px wide is visible beside the notice"
    else
        pass "$label: no window at least $MAIN_MIN_WIDTH px wide is visible"
    fi
    if screenshot "$OUT_DIR/$name-refused.png"; then
        if not_uniform "$OUT_DIR/$name-refused.png"; then
            pass "$label: the screenshot shows the notice"
        else
            fail "$label: the screenshot is a single colour"
        fi
    else
        fail "$label: could not take a screenshot"
    fi

    answer_and_time_exit "$box" Return
    if [ -z "$APP_STATUS" ]; then
        fail "$label: the program did not exit within 10 s of OK"
        main_window >/dev/null && echo "the main window is showing"
        kill_app
    elif [ "$APP_STATUS" -eq 1 ]; then
        pass "$label: exit status 1"
    else
        fail "$label: exit status $APP_STATUS, expected 1"
    fi
    check_exit_time "$label"
    check_folder_untouched "$dir" "$label"
    stop_xvfb
}

run_normal_screen none device
run_normal_screen openbox device
run_normal_screen openbox hung
run_normal_screen none device not-utf8
run_narrow_screen none
run_narrow_screen openbox
finish e2e
