#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the editing commands on a real X server (Xvfb 800x600, no window manager).
#
#   run-e2e-editing.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, korvalen-kvx, dane.kvx, probe.mid); the
# program runs from a temporary copy, into which korvalen-kvx first writes the import file
# nowe.kvx (one new entry with a new author, and one headword the database has already).
# Screenshots and logs go to OUTPUT_DIR.
#
# 1. Ctrl+N: the new-entry window takes the keyboard; a headword, a two-line description
#    and an author, all with Polish letters, are typed and OK adds the entry.
# 2. A click on the first headword of the list, Ctrl+D, Return: the entry is deleted.
# 3. Ctrl+P: nowe.kvx is chosen in the import window and OK reads it in.
# 4. Ctrl+Q, Return: exit status 0.
# Then the saved database, decoded with korvalen-kvx, holds exactly the sample's entries less
# the deleted one plus the typed and the imported ones, the headword already present keeps
# its own description, both new authors are listed, and no plain working file is left.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"

# What is typed into the new-entry window, and how the description is stored: each line
# break becomes two blanks.
TYPED_HEADWORD='Źdźbło'
TYPED_LINE1='Łodyga traw'
TYPED_LINE2='i zbóż.'
TYPED_STORED="$TYPED_LINE1  $TYPED_LINE2"
TYPED_AUTHOR='Żaneta Kłos'

# The import file: an author, a new entry and one whose headword the sample has already.
IMPORT_AUTHOR='Tadeusz Nowicki'
IMPORT_HEADWORD='Krzemień'
IMPORT_DESCRIPTION='Skała osadowa złożona głównie z krzemionki.'
KEPT_HEADWORD='Polska'
KEPT_REPLACEMENT='Inny opis, który nie może zastąpić istniejącego.'

require_tools Xvfb xdotool xdpyinfo xwininfo import convert cmp awk diff
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
e2e_setup korvalen-e2e-editing

file_absent() { [ ! -e "$1" ]; }

# Writes the import file into the program folder.
make_import_file() {
    local dir=$1
    printf '%s\n\n%s\n%s\n\n%s\n%s\n\n' "$IMPORT_AUTHOR" "$IMPORT_HEADWORD" \
        "$IMPORT_DESCRIPTION" "$KEPT_HEADWORD" "$KEPT_REPLACEMENT" >"$WORK/plain.txt" &&
        "$dir/korvalen-kvx" encode "$WORK/plain.txt" "$dir/nowe.kvx" >"$WORK/encode.log" 2>&1
}

# ---------------------------------------------------------------------------------------------
new_entry() {
    open_new_entry "$1" || return 1
    if poll 5 focused_is "$DIALOG"; then
        pass "new entry: the window has the keyboard"
    else
        fail "new entry: the keyboard is at $(xdotool getwindowfocus 2>/dev/null), not at the window"
        xdotool windowfocus "$DIALOG" 2>/dev/null
        poll 2 focused_is "$DIALOG"
    fi
    sleep 0.3 # let it paint before the first key
    type_text "$TYPED_HEADWORD"
    xdotool key Tab
    type_text "$TYPED_LINE1"
    xdotool key Return
    type_text "$TYPED_LINE2"
    xdotool key Tab
    type_text "$TYPED_AUTHOR"
    confirm_new_entry
}

delete_first() {
    local main=$1 menubar=$2 box
    # The list: 360,1080 twips = 24,72 px of the client area; its items begin below the
    # edit field at the top (22 px), the first one is about 17 px high.
    click_in "$main" $((24 + 80)) $((menubar + 72 + 22 + 8))
    sleep 0.3
    screenshot "$OUT_DIR/usun-wybrane.png" >/dev/null
    send_keys "$main" ctrl+d
    box=$(poll 10 named_window 'Usuń')
    if [ -z "$box" ]; then
        fail "delete: no question 'Usuń' appeared after Ctrl+D"
        screenshot "$OUT_DIR/usun-missing.png"
        return 1
    fi
    pass "delete: Ctrl+D asks ($(window_width "$box") px wide)"
    screenshot "$OUT_DIR/usun.png" >/dev/null
    send_keys "$box" Return
    if poll 5 no_named_window 'Usuń'; then
        pass "delete: Return answers the question"
    else
        fail "delete: the question is still up after Return"
        return 1
    fi
}

import_file() {
    local main=$1
    send_keys "$main" ctrl+p
    DIALOG=$(poll 10 window_sized "$IMPORT_SIZE")
    if [ -z "$DIALOG" ]; then
        fail "import: no window of $IMPORT_SIZE appeared after Ctrl+P"
        screenshot "$OUT_DIR/import-missing.png"
        return 1
    fi
    pass "import: window $DIALOG of $IMPORT_SIZE is up"
    sleep 0.3
    # The file list: 240,240 twips = 16,16 px, 273x294; dane.kvx first, nowe.kvx second,
    # each row about 16 px high.
    click_in "$DIALOG" $((16 + 60)) $((16 + 26))
    sleep 0.5
    screenshot "$OUT_DIR/import.png"
    # OK: 720,4800 twips, 1215x375 = 48,320 px, 81x25.
    click_and_expect_closed "$DIALOG" "$IMPORT_SIZE" "import" $((48 + 40)) $((320 + 12)) "OK"
}

# The saved database against the sample it started from.
check_database() {
    local dir=$1 deleted=$2 kept_before kept_after
    if ! "$dir/korvalen-kvx" decode "$dir/dane.kvx" >"$WORK/after.txt" 2>"$WORK/decode.log"; then
        fail "database: korvalen-kvx cannot decode the saved dane.kvx: $(cat "$WORK/decode.log")"
        return
    fi
    records_of "$WORK/after.txt" >"$WORK/after.records"

    if has_record "$WORK/after.records" E "$TYPED_HEADWORD" "$TYPED_STORED"; then
        pass "database: holds '$TYPED_HEADWORD' / '$TYPED_STORED'"
    else
        fail "database: no entry '$TYPED_HEADWORD' / '$TYPED_STORED'; found for the headword:" \
            "'$(description_of "$WORK/after.records" "$TYPED_HEADWORD")'"
    fi
    if has_record "$WORK/after.records" A "$TYPED_AUTHOR"; then
        pass "database: lists the typed author '$TYPED_AUTHOR'"
    else
        fail "database: the typed author '$TYPED_AUTHOR' is not listed"
    fi
    if has_headword "$WORK/after.records" "$deleted"; then
        fail "database: the deleted entry '$deleted' is still there"
    else
        pass "database: '$deleted' is gone"
    fi
    if has_record "$WORK/after.records" E "$IMPORT_HEADWORD" "$IMPORT_DESCRIPTION"; then
        pass "database: holds the imported '$IMPORT_HEADWORD' with its description"
    else
        fail "database: no imported entry '$IMPORT_HEADWORD' / '$IMPORT_DESCRIPTION'"
    fi
    if has_record "$WORK/after.records" A "$IMPORT_AUTHOR"; then
        pass "database: lists the imported author '$IMPORT_AUTHOR'"
    else
        fail "database: the imported author '$IMPORT_AUTHOR' is not listed"
    fi
    kept_before=$(description_of "$WORK/before.records" "$KEPT_HEADWORD")
    kept_after=$(description_of "$WORK/after.records" "$KEPT_HEADWORD")
    if [ -n "$kept_before" ] && [ "$kept_after" = "$kept_before" ]; then
        pass "database: '$KEPT_HEADWORD' keeps its own description"
    else
        fail "database: '$KEPT_HEADWORD' reads '$kept_after' (before: '$kept_before')"
    fi

    # Nothing else changed: the sample's records less the deleted one plus the three new.
    {
        awk -F '\t' -v h="$deleted" '!($1 == "E" && $2 == h)' "$WORK/before.records"
        printf 'E\t%s\t%s\n' "$TYPED_HEADWORD" "$TYPED_STORED" "$IMPORT_HEADWORD" \
            "$IMPORT_DESCRIPTION"
        printf 'A\t%s\n' "$TYPED_AUTHOR" "$IMPORT_AUTHOR"
    } >"$WORK/expected.records"
    same_records "$WORK/expected.records" "$WORK/after.records" "every other record is as it was"

    if "$dir/korvalen-kvx" check "$dir/dane.kvx" >"$WORK/check.txt" 2>&1; then
        pass "database: korvalen-kvx check exits 0"
    else
        fail "database: korvalen-kvx check fails: $(tr '\n' '|' <"$WORK/check.txt")"
    fi
    if grep -qx 'hasła: 305' "$WORK/check.txt"; then
        pass "database: 305 entries (304 + 1 typed - 1 deleted + 1 imported)"
    else
        fail "database: korvalen-kvx check reports $(grep '^hasła:' "$WORK/check.txt"), expected 305"
    fi
}

check_folder() {
    local dir=$1
    if [ -z "$(find "$dir" -maxdepth 1 -iname 'hasla.xxx')" ]; then
        pass "folder: no hasla.xxx is left"
    else
        fail "folder: hasla.xxx is left in the program folder"
    fi
    { cat "$WORK/listing.before" && echo nowe.kvx; } | sort >"$WORK/listing.expected"
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/listing.after"
    if cmp -s "$WORK/listing.expected" "$WORK/listing.after"; then
        pass "folder: no other file appeared or vanished"
    else
        fail "folder: the files changed: $(diff "$WORK/listing.expected" "$WORK/listing.after" |
            grep '^[<>]' | tr '\n' ' ')"
    fi
}

run_editing() {
    echo "== 800x600: new entry, deletion, import"
    local dir="$WORK/program" main height menubar deleted box
    start_typing_screen || return
    if ! prepare_copy "$dir" korvalen-kvx || ! make_import_file "$dir"; then
        fail "could not prepare the program folder: $(cat "$WORK/encode.log" 2>/dev/null)"
        return
    fi
    "$dir/korvalen-kvx" decode "$dir/dane.kvx" >"$WORK/before.txt" || {
        fail "korvalen-kvx cannot decode the sample"
        return
    }
    records_of "$WORK/before.txt" >"$WORK/before.records"
    # The list sorts the Polish way. The sample's headwords all begin with a capital, and the
    # first of them in byte order begins with a plain A, so it is the list's first one too.
    deleted=$(awk -F '\t' '$1 == "E" { print $2 }' "$WORK/before.records" | LC_ALL=C sort |
        head -n 1)
    case $deleted in
    A*) echo "the list's first headword: $deleted" ;;
    *)
        fail "the sample's first headword '$deleted' does not begin with A; which sorts first?"
        return
        ;;
    esac
    if has_headword "$WORK/before.records" "$TYPED_HEADWORD" ||
        has_headword "$WORK/before.records" "$IMPORT_HEADWORD" ||
        ! has_headword "$WORK/before.records" "$KEPT_HEADWORD"; then
        fail "the sample does not suit the test (new headwords present or '$KEPT_HEADWORD' missing)"
        return
    fi

    start_app "$dir" "$OUT_DIR/editing.log"
    wait_for_main_window editing || return
    main=$MAIN
    height=$(window_height "$main")
    menubar=$((height - FORM_HEIGHT))
    pass "main window $main is up, $height px high (menu bar $menubar px)"
    if [ "$menubar" -lt 10 ] || [ "$menubar" -gt 40 ]; then
        fail "a menu bar of $menubar px is not believable"
        kill_app
        return
    fi

    new_entry "$main"
    delete_first "$main" "$menubar"
    import_file "$main"
    if app_running; then
        pass "the program still runs after the edits"
    else
        fail "the program ended during the edits"
        wait_for_exit 1
        echo "exit status $APP_STATUS"
    fi
    screenshot "$OUT_DIR/editing.png"

    if app_running; then
        send_keys "$main" ctrl+q
        box=$(poll 10 other_small_window "$main")
        if [ -z "$box" ]; then
            fail "no question appeared after Ctrl+Q"
            screenshot "$OUT_DIR/editing-no-question.png"
            kill_app
        else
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
        fi
    fi

    poll 5 file_absent "$dir/hasla.xxx"
    check_database "$dir" "$deleted"
    check_folder "$dir"
}

run_editing
stop_xvfb
finish "e2e editing"
