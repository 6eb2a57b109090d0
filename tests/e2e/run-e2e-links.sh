#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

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
# 4. Again with nothing on PATH that opens addresses: the banner and the update link each bring
#    a refusal "Otwieranie adresu" (screenshot), Return closes it, the update window closes
#    after it, and the program goes on.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
PUBLISHER='https://www.korvalen.example/'
UPDATE_PAGE='https://www.korvalen.example/aktualizacja/'
FIRST_MAIL='mailto:ewa.j@korvalen.example'
XVFB_LOG_NAME='xvfb-links.log'

require_tools Xvfb xdotool xdpyinfo xwininfo import convert cmp
require_stage_files korvalen dane.kvx probe.mid
e2e_setup korvalen-e2e-links
OPENED="$WORK/opened.txt"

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
    # No desktop session: Qt finds no desktop of its own and hands addresses to xdg-open.
    start_app "$dir" "$OUT_DIR/links.log" -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
        -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DBUS_SESSION_BUS_ADDRESS \
        -u BROWSER -u DEFAULT_BROWSER PATH="$WORK/bin:$PATH"

    wait_for_main_window links || return
    main=$MAIN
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
    answer_and_time_exit "$box" Return
    if [ -z "$APP_STATUS" ]; then
        fail "the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "exit status 0"
    else
        fail "exit status $APP_STATUS, expected 0"
    fi
    check_exit_time "exit"
    check_folder_untouched "$dir"
}

# ---------------------------------------------------------------------------------------------
# Expects the refusal for an address nothing opens, keeps a picture of it and closes it.
expect_no_opener_refusal() {
    local what=$1 picture=$2 box
    box=$(poll 10 named_window "Otwieranie adresu")
    if [ -z "$box" ]; then
        fail "$what: no refusal 'Otwieranie adresu' within 10 s"
        screenshot "$OUT_DIR/$picture-missing.png"
        return 1
    fi
    pass "$what: the refusal 'Otwieranie adresu' is up"
    screenshot "$OUT_DIR/$picture.png"
    send_keys "$box" Return
    if poll 10 no_named_window "Otwieranie adresu"; then
        pass "$what: Return closed the refusal"
    else
        fail "$what: the refusal is still up after Return"
        return 1
    fi
}

run_without_opener() {
    echo "== 800x600: links with nothing that opens them"
    local dir="$WORK/program-no-opener" main height menubar
    if ! prepare_copy "$dir"; then
        fail "could not prepare the program folder"
        return
    fi
    mkdir -p "$WORK/empty-bin"
    start_app "$dir" "$OUT_DIR/links-no-opener.log" -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
        -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DBUS_SESSION_BUS_ADDRESS \
        -u BROWSER -u DEFAULT_BROWSER PATH="$WORK/empty-bin"
    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "no visible window '$TITLE' within 20 s"
        kill_app
        return
    fi
    height=$(window_height "$main")
    menubar=$((height - FORM_HEIGHT))
    click_in "$main" 536 $((497 + menubar))
    expect_no_opener_refusal "banner" links-no-opener-banner
    # The refusal comes while the window is still up; answered, the window closes as always.
    if open_dialog "$main" 354x214 aktualizacja-no-opener alt+o k; then
        click_in "$DIALOG" 60 120
        expect_no_opener_refusal "update link" links-no-opener-update
        if poll 5 no_window_sized 354x214; then
            pass "update link: the window closes once the refusal is answered"
        else
            fail "update link: the window is still up after the refusal"
        fi
    fi
    send_keys "$main" ctrl+q
    local box
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "no question appeared after Ctrl+Q"
        kill_app
        return
    fi
    answer_and_time_exit "$box" Return
    if [ "${APP_STATUS:-}" = 0 ]; then
        pass "without an opener: exit status 0"
    else
        fail "without an opener: exit status ${APP_STATUS:-none}, expected 0"
        kill_app
    fi
    check_folder_untouched "$dir"
}

run_links
run_without_opener
stop_xvfb
finish "e2e links"
