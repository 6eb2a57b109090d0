#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the program from the keyboard alone, on a real X server (Xvfb 800x600, no
# window manager): not a single click, only keys typed through XTEST.
#
#   run-e2e-keyboard.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, korvalen-kvx, dane.kvx, probe.mid); the
# program runs from a temporary copy, into which korvalen-kvx writes the import file nowe.kvx.
# Screenshots and logs go to OUTPUT_DIR, among them the new-entry window with OK focused and
# the update window with its link focused.
#
# 1. Ctrl+N, an entry with Polish letters typed field by field (Tab; Enter in the description
#    is a line break), Tab twice to OK, Enter: the entry is saved. Ctrl+N, a letter, Esc:
#    nothing is saved.
# 2. The headword typed without Polish letters into the list's field, Down chooses it,
#    Ctrl+D, Enter: the entry is deleted.
# 3. Ctrl+P, End chooses nowe.kvx, Enter: the file is read in.
# 4. Alt+O U (authors) closed with Esc; Alt+O K (update), Shift+Tab to the link, Tab back,
#    Enter; Alt+I (credits) closed with Enter.
# 5. Ctrl+Q, Enter: exit status 0.
# After each change the database is decoded with korvalen-kvx and checked.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
XVFB_LOG_NAME='xvfb-keyboard.log'

TYPED_HEADWORD='Źdźbło'
SEARCHED='zdzblo' # the same without Polish letters
TYPED_LINE1='Łodyga traw'
TYPED_LINE2='i zbóż.'
TYPED_STORED="$TYPED_LINE1  $TYPED_LINE2"
TYPED_AUTHOR='Żaneta Kłos'
IMPORT_AUTHOR='Tadeusz Nowicki'
IMPORT_HEADWORD='Krzemień'
IMPORT_DESCRIPTION='Skała osadowa złożona głównie z krzemionki.'
AUTHORS_SIZE=305x362
UPDATE_SIZE=354x214
CREDITS_SIZE=274x506

require_tools Xvfb xdotool xdpyinfo xwininfo xmodmap import convert cmp awk diff
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
e2e_setup korvalen-e2e-keyboard

# The database as records, in WORK/now.records; false when it cannot be decoded.

saved_entry() { decode_now "$1" && has_record "$WORK/now.records" E "$2" "$3"; }


make_import_file() {
    printf '%s\n\n%s\n%s\n\n' "$IMPORT_AUTHOR" "$IMPORT_HEADWORD" "$IMPORT_DESCRIPTION" \
        >"$WORK/plain.txt" &&
        "$1/korvalen-kvx" encode "$WORK/plain.txt" "$1/nowe.kvx" >"$WORK/encode.log" 2>&1
}

new_entry() {
    local dir=$1
    open_by_keys "$NEW_ENTRY_SIZE" "new entry" ctrl+n || return 1
    sleep 0.3
    type_text "$TYPED_HEADWORD"
    xdotool key Tab
    type_text "$TYPED_LINE1"
    xdotool key Return
    type_text "$TYPED_LINE2"
    xdotool key Tab
    type_text "$TYPED_AUTHOR"
    xdotool key Tab Tab # the author list, then OK
    sleep 0.5
    import -window "$DIALOG" "$OUT_DIR/nowe-haslo-ok-fokus.png" 2>/dev/null
    close_by_keys "$NEW_ENTRY_SIZE" "new entry" Return || return 1
    if poll 5 saved_entry "$dir" "$TYPED_HEADWORD" "$TYPED_STORED"; then
        pass "new entry: the database holds '$TYPED_HEADWORD' / '$TYPED_STORED'"
    else
        fail "new entry: no entry '$TYPED_HEADWORD' / '$TYPED_STORED' in the database"
    fi

    # Esc cancels: nothing is saved.
    cp "$dir/dane.kvx" "$WORK/before-esc.kvx"
    open_by_keys "$NEW_ENTRY_SIZE" "new entry, cancelled" ctrl+n || return 1
    type_text 'Próba'
    close_by_keys "$NEW_ENTRY_SIZE" "new entry, cancelled" Escape || return 1
    sleep 0.5
    if cmp -s "$WORK/before-esc.kvx" "$dir/dane.kvx"; then
        pass "new entry, cancelled: the database is unchanged"
    else
        fail "new entry, cancelled: the database changed"
    fi
}

delete_typed() {
    local dir=$1 main=$2 box
    # The main window has the keyboard back, in the list's field where it started.
    expect_keyboard_at "$main" "delete" || return 1
    type_text "$SEARCHED"
    xdotool key Down
    sleep 0.3
    screenshot "$OUT_DIR/keyboard-found.png" >/dev/null
    xdotool key ctrl+d
    box=$(poll 10 named_window 'Usuń')
    if [ -z "$box" ]; then
        fail "delete: no question 'Usuń' appeared after Ctrl+D"
        screenshot "$OUT_DIR/keyboard-usun-missing.png"
        return 1
    fi
    pass "delete: Ctrl+D asks"
    screenshot "$OUT_DIR/keyboard-usun.png" >/dev/null
    expect_keyboard_at "$box" "delete" || return 1
    xdotool key Return
    if poll 5 no_named_window 'Usuń'; then
        pass "delete: Enter answers the question"
    else
        fail "delete: the question is still up after Enter"
        return 1
    fi
    if poll 5 no_entry "$dir" "$TYPED_HEADWORD"; then
        pass "delete: '$SEARCHED' found '$TYPED_HEADWORD', which is gone from the database"
    else
        fail "delete: '$TYPED_HEADWORD' is still in the database"
    fi
}

import_by_keys() {
    local dir=$1
    open_by_keys "$IMPORT_SIZE" "import" ctrl+p || return 1
    xdotool key End # the last file: nowe.kvx after dane.kvx
    sleep 0.3
    close_by_keys "$IMPORT_SIZE" "import" Return || return 1
    if poll 5 saved_entry "$dir" "$IMPORT_HEADWORD" "$IMPORT_DESCRIPTION"; then
        pass "import: the database holds '$IMPORT_HEADWORD'"
    else
        fail "import: no entry '$IMPORT_HEADWORD' in the database"
    fi
}

information_windows() {
    open_by_keys "$AUTHORS_SIZE" "authors" alt+o u || return 1
    close_by_keys "$AUTHORS_SIZE" "authors" Escape || return 1
    open_by_keys "$UPDATE_SIZE" "update" alt+o k || return 1
    xdotool key shift+Tab # from OK back to the link
    sleep 0.5
    import -window "$DIALOG" "$OUT_DIR/aktualizacja-odnosnik-fokus.png" 2>/dev/null
    xdotool key Tab
    close_by_keys "$UPDATE_SIZE" "update" Return || return 1
    open_by_keys "$CREDITS_SIZE" "credits" alt+i || return 1
    close_by_keys "$CREDITS_SIZE" "credits" Return || return 1
}

# What the database holds at the end: the sample, the typed author (the entry went again)
# and the imported entry and author.
check_database() {
    local dir=$1
    if ! decode_now "$dir"; then
        fail "database: korvalen-kvx cannot decode dane.kvx: $(cat "$WORK/decode.log")"
        return
    fi
    {
        cat "$WORK/before.records"
        printf 'E\t%s\t%s\n' "$IMPORT_HEADWORD" "$IMPORT_DESCRIPTION"
        printf 'A\t%s\n' "$TYPED_AUTHOR" "$IMPORT_AUTHOR"
    } >"$WORK/expected.records"
    same_records "$WORK/expected.records" "$WORK/now.records" \
        "the sample plus '$IMPORT_HEADWORD', '$TYPED_AUTHOR' and '$IMPORT_AUTHOR'"
    if "$dir/korvalen-kvx" check "$dir/dane.kvx" >"$WORK/check.txt" 2>&1; then
        pass "database: korvalen-kvx check exits 0 ($(grep '^hasła:' "$WORK/check.txt"))"
    else
        fail "database: korvalen-kvx check fails: $(tr '\n' '|' <"$WORK/check.txt")"
    fi
}

run_keyboard() {
    echo "== 800x600: the whole program from the keyboard"
    local dir="$WORK/program" main
    start_typing_screen || return
    if ! prepare_copy "$dir" korvalen-kvx || ! make_import_file "$dir"; then
        fail "could not prepare the program folder: $(cat "$WORK/encode.log" 2>/dev/null)"
        return
    fi
    if ! decode_now "$dir" || ! cp "$WORK/now.records" "$WORK/before.records"; then
        fail "korvalen-kvx cannot decode the sample"
        return
    fi
    if has_headword "$WORK/before.records" "$TYPED_HEADWORD" ||
        has_headword "$WORK/before.records" "$IMPORT_HEADWORD"; then
        fail "the sample already holds '$TYPED_HEADWORD' or '$IMPORT_HEADWORD'"
        return
    fi

    start_app "$dir" "$OUT_DIR/keyboard.log"
    wait_for_main_window keyboard || return
    main=$MAIN
    pass "main window $main is up"
    keyboard_to_main_window "$main" || return

    new_entry "$dir" && delete_typed "$dir" "$main" && import_by_keys "$dir" &&
        information_windows
    screenshot "$OUT_DIR/keyboard.png" >/dev/null
    if app_running; then
        quit_by_keys "$main"
    else
        fail "the program ended on the way"
    fi
    check_database "$dir"
}

run_keyboard
stop_xvfb
finish "e2e keyboard"
