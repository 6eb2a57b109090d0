#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run of the search in the descriptions, the correction and Cofnij from the
# keyboard alone, on a real X server (Xvfb 800x600, no window manager): only keys typed
# through XTEST.
#
#   run-e2e-additions.sh STAGE_DIR OUTPUT_DIR
#
# STAGE_DIR is the runnable program folder (korvalen, korvalen-kvx, dane.kvx, probe.mid); the
# program runs from a temporary copy. Screenshots and logs go to OUTPUT_DIR.
#
# 1. Ctrl+F, words of one sample entry's description typed without Polish letters, Enter: the
#    hit becomes the main list's current item.
# 2. Ctrl+D, Enter (Tak): the entry is gone from the database.
# 3. Ctrl+Z: it is back, the database as it was, and the line under the description says so.
# 4. Ctrl+Y (Ponów): gone again. Ctrl+Z: back again.
# 5. The same search after the undo, Enter: the entry brought back is chosen; Ctrl+E,
#    " Dopisek." typed at the end of the description, Ctrl+Enter: saved to that entry.
# 6. Letters typed in the list's field, Ctrl+Z: the field's typing is undone, the correction
#    stays in the database.
# 7. Ctrl+F, the word the correction added, Enter, Ctrl+D, Enter: the corrected entry was the
#    hit, and is gone; Ctrl+Z brings it back as corrected.
# 8. Ctrl+Q, Enter: exit status 0.
# After each change the database is decoded with korvalen-kvx and checked.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
XVFB_LOG_NAME='xvfb-additions.log'

# A sample entry, and words that begin words of its description and of no other entry's.
HEADWORD='Poznań'
SEARCHED='koziolkow targow'
ADDED=' Dopisek.'
ADDED_SEARCHED='dopisek'
# The colour of the line that says what an undo or a redo did.
STATUS_COLOUR='#ffff80'
SEARCH_SIZE=500x420
CORRECTION_SIZE=305x466

require_tools Xvfb xdotool xdpyinfo xwininfo xmodmap import convert cmp awk diff
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
e2e_setup korvalen-e2e-additions

# The database now as it was before the change, and as the change should have left it.
as_before() { decode_now "$1" && cmp -s "$WORK/before.records" "$WORK/now.records"; }
as_expected() { decode_now "$1" && cmp -s "$WORK/expected.records" "$WORK/now.records"; }


search() {
    local main=$1 words=${2:-$SEARCHED} name=${3:-search}
    expect_keyboard_at "$main" "$name" || return 1
    open_by_keys "$SEARCH_SIZE" "$name" ctrl+f || return 1
    type_text "$words"
    sleep 0.8 # the hits follow what is typed
    import -window "$DIALOG" "$OUT_DIR/$name.png" 2>/dev/null
    close_by_keys "$SEARCH_SIZE" "$name" Return || return 1
    sleep 0.3
    screenshot "$OUT_DIR/$name-found.png" >/dev/null
}

# The line under the description in the main window's picture: some pixels of its colour, in
# one line of text. Prints the place of what it found.
status_line_shown() {
    local picture=$1 found height
    found=$(convert "$picture" -fuzz 12% -fill black +opaque "$STATUS_COLOUR" -trim \
        -format '%wx%h%X%Y' info: 2>/dev/null)
    echo "$found"
    case $found in
    '' | 1x1+*) return 1 ;;
    esac
    height=${found#*x}
    [ "${height%%[+-]*}" -le 20 ]
}

delete_found() {
    local dir=$1 main=$2 headword=${3:-$HEADWORD} box
    expect_keyboard_at "$main" "delete" || return 1
    xdotool key ctrl+d
    box=$(poll 10 named_window 'Usuń')
    if [ -z "$box" ]; then
        fail "delete: no question 'Usuń' appeared after Ctrl+D (the hit was not chosen)"
        screenshot "$OUT_DIR/additions-usun-missing.png"
        return 1
    fi
    pass "delete: Ctrl+D asks"
    screenshot "$OUT_DIR/additions-usun.png" >/dev/null
    expect_keyboard_at "$box" "delete" || return 1
    xdotool key Return
    if ! poll 5 no_named_window 'Usuń'; then
        fail "delete: the question is still up after Enter"
        return 1
    fi
    if poll 5 no_entry "$dir" "$headword"; then
        pass "delete: the hit was '$headword', which is gone from the database"
    else
        fail "delete: '$headword' is still in the database"
        return 1
    fi
}

# Ctrl+Z, and the database must be as the check says.
undo_to() {
    local dir=$1 main=$2 check=$3 records=$4 name=$5 where
    expect_keyboard_at "$main" "$name" || return 1
    xdotool key ctrl+z
    if poll 5 "$check" "$dir"; then
        pass "$name: Ctrl+Z brings '$HEADWORD' back, the database as it was"
    else
        fail "$name: the database is not as it was after Ctrl+Z:" \
            "$(diff "$records" "$WORK/now.records" | grep '^[<>]' | head -n 4 | tr '\n' '|')"
        return 1
    fi
    sleep 0.3
    import -window "$main" "$OUT_DIR/$name.png" 2>/dev/null
    if where=$(status_line_shown "$OUT_DIR/$name.png"); then
        pass "$name: the line under the description says what was undone ($where)"
    else
        fail "$name: no line under the description says what was undone ($where)"
    fi
}

undo_deletion() { undo_to "$1" "$2" as_before "$WORK/before.records" undo; }

redo_deletion() {
    local dir=$1 main=$2
    expect_keyboard_at "$main" "redo" || return 1
    xdotool key ctrl+y
    if poll 5 no_entry "$dir" "$HEADWORD"; then
        pass "redo: Ctrl+Y deletes '$HEADWORD' again"
    else
        fail "redo: '$HEADWORD' is still in the database after Ctrl+Y"
        return 1
    fi
    sleep 0.3
    import -window "$main" "$OUT_DIR/redo.png" 2>/dev/null
    undo_to "$dir" "$main" as_before "$WORK/before.records" undo-after-redo
}

# Letters typed in the list's field, then Ctrl+Z: the field's own undo; the database keeps the
# correction.
typing_undone() {
    local dir=$1 main=$2
    expect_keyboard_at "$main" "typing" || return 1
    type_text 'xyz'
    sleep 0.3
    xdotool key ctrl+z
    sleep 1
    if as_expected "$dir"; then
        pass "typing: Ctrl+Z after typing in the list's field leaves the correction on the disk"
    else
        fail "typing: Ctrl+Z after typing in the list's field changed the database:" \
            "$(diff "$WORK/expected.records" "$WORK/now.records" | grep '^[<>]' | head -n 4 |
                tr '\n' '|')"
        return 1
    fi
    import -window "$main" "$OUT_DIR/typing-undone.png" 2>/dev/null
}

correct_brought_back() {
    local dir=$1 main=$2
    expect_keyboard_at "$main" "correction" || return 1
    open_by_keys "$CORRECTION_SIZE" "correction" ctrl+e || return 1
    type_text "$ADDED"
    sleep 0.5
    import -window "$DIALOG" "$OUT_DIR/popraw-haslo.png" 2>/dev/null
    close_by_keys "$CORRECTION_SIZE" "correction" ctrl+Return || return 1
    if poll 5 as_expected "$dir"; then
        pass "correction: the description of '$HEADWORD' ends with '$ADDED', nothing else changed"
    else
        fail "correction: the database is not as expected:" \
            "$(diff "$WORK/expected.records" "$WORK/now.records" | grep '^[<>]' | head -n 4 |
                tr '\n' '|')"
    fi
}

run_additions() {
    echo "== 800x600: search, deletion, undo and correction from the keyboard"
    local dir="$WORK/program" main description
    start_typing_screen || return
    if ! prepare_copy "$dir" korvalen-kvx; then
        fail "could not prepare the program folder"
        return
    fi
    if ! decode_now "$dir" || ! cp "$WORK/now.records" "$WORK/before.records"; then
        fail "korvalen-kvx cannot decode the sample"
        return
    fi
    description=$(description_of "$WORK/before.records" "$HEADWORD")
    if [ -z "$description" ]; then
        fail "the sample holds no entry '$HEADWORD'"
        return
    fi
    # What the correction must leave: the same records, the one description longer.
    awk -F '\t' -v OFS='\t' -v h="$HEADWORD" -v a="$ADDED" \
        '$1 == "E" && $2 == h { $3 = $3 a } { print }' "$WORK/before.records" \
        >"$WORK/expected.records"

    start_app "$dir" "$OUT_DIR/additions.log"
    wait_for_main_window additions || return
    main=$MAIN
    pass "main window $main is up"
    keyboard_to_main_window "$main" || return

    search "$main" && delete_found "$dir" "$main" && undo_deletion "$dir" "$main" &&
        redo_deletion "$dir" "$main" && search "$main" "$SEARCHED" search-after-undo &&
        correct_brought_back "$dir" "$main" && typing_undone "$dir" "$main" &&
        search "$main" "$ADDED_SEARCHED" search-after-correction &&
        delete_found "$dir" "$main" && undo_to "$dir" "$main" as_expected \
        "$WORK/expected.records" undo-of-the-corrected
    screenshot "$OUT_DIR/additions.png" >/dev/null
    if app_running; then
        quit_by_keys "$main"
    else
        fail "the program ended on the way"
    fi
    if "$dir/korvalen-kvx" check "$dir/dane.kvx" >"$WORK/check.txt" 2>&1; then
        pass "database: korvalen-kvx check exits 0 ($(grep '^hasła:' "$WORK/check.txt"))"
    else
        fail "database: korvalen-kvx check fails: $(tr '\n' '|' <"$WORK/check.txt")"
    fi
}

run_additions
stop_xvfb
finish "e2e additions"
