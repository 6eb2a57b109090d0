#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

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

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"

require_tools Xvfb xdotool xdpyinfo xwininfo import convert cmp
require_stage_files korvalen dane.kvx probe.mid
e2e_setup korvalen-e2e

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
finish e2e
