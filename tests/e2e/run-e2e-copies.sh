#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Two copies of the program on one folder, and a database replaced from outside, on a real X
# server (Xvfb 1024x768, no window manager).
#
#   run-e2e-copies.sh STAGE_DIR OUTPUT_DIR
#
# 1. Two copies start on the same folder; an entry is added in the first, then one in the
#    second (which still shows the list it loaded). Both entries and both new authors are in
#    dane.kvx, decoded with korvalen-kvx, and the sample's entries are all still there.
# 2. Another program puts a database of its own in place of dane.kvx (written beside it and
#    renamed over it); an entry is then added in the first copy. dane.kvx holds the outside
#    file's entries and the new one, nothing else.

# The helpers below are called through poll, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
require_tools Xvfb xdotool xdpyinfo xwininfo xmodmap import awk sort cmp
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
e2e_setup korvalen-e2e-copies

FIRST_PID=""
SECOND_PID=""

# Both copies go with the script.
stop_copies() {
    local pid
    for pid in $FIRST_PID $SECOND_PID; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    FIRST_PID=""
    SECOND_PID=""
}
trap 'stop_copies; cleanup' EXIT

# The main window of the copy with this process id.
# shellcheck disable=SC2046 # one window id a word
main_window_of() {
    first_wide_window $(xdotool search --all --onlyvisible --pid "$1" --name "^${TITLE//./\\.}\$" 2>/dev/null)
}

# Adds an entry through the new-entry window of the given main window.
add_entry() {
    local main=$1 what=$2 headword=$3 description=$4 author=$5
    open_new_entry "$main" || return 1
    poll 5 focused_is "$DIALOG" || xdotool windowfocus "$DIALOG" 2>/dev/null
    sleep 0.3
    type_text "$headword"
    xdotool key Tab
    type_text "$description"
    xdotool key Tab
    type_text "$author"
    sleep 0.5
    screenshot "$OUT_DIR/$what.png" >/dev/null
    # OK: 840,6000 twips, 1215x375 = 56,400 px, 81x25.
    click_and_expect_closed "$DIALOG" "$NEW_ENTRY_SIZE" "$what" $((56 + 40)) $((400 + 12)) "OK"
}

# The records of a decoded database (see lib.sh), sorted.
sorted_records_of() { records_of "$1" | LC_ALL=C sort; }

# Compares dane.kvx, decoded, with the expected records.
expect_database() {
    local dir=$1 what=$2 expected=$3
    if ! "$dir/korvalen-kvx" decode "$dir/dane.kvx" >"$WORK/$what.txt" 2>"$WORK/decode.log"; then
        fail "$what: korvalen-kvx cannot decode dane.kvx: $(cat "$WORK/decode.log")"
        return
    fi
    sorted_records_of "$WORK/$what.txt" >"$WORK/$what.records"
    LC_ALL=C sort "$expected" >"$WORK/$what.expected"
    if cmp -s "$WORK/$what.expected" "$WORK/$what.records"; then
        pass "$what: dane.kvx holds exactly the expected $(wc -l <"$WORK/$what.records") records"
    else
        fail "$what: dane.kvx differs:" "$(diff "$WORK/$what.expected" "$WORK/$what.records" |
            grep '^[<>]' | head -n 6 | tr '\n' '|')"
    fi
}

start_copy() {
    local dir=$1 log=$2
    start_app "$dir" "$log"
    echo "$APP_PID"
    APP_PID=""
}

run_copies() {
    local dir="$WORK/program" first second
    if ! start_xvfb 1024x768x24 || ! map_polish_letters; then
        fail "could not start Xvfb with Polish letters"
        return
    fi
    prepare_copy "$dir" korvalen-kvx || {
        fail "could not prepare the program folder"
        return
    }
    "$dir/korvalen-kvx" decode "$dir/dane.kvx" >"$WORK/sample.txt" || {
        fail "korvalen-kvx cannot decode the sample"
        return
    }
    sorted_records_of "$WORK/sample.txt" >"$WORK/sample.records"

    echo "== two copies on one folder"
    FIRST_PID=$(start_copy "$dir" "$OUT_DIR/first.log")
    first=$(poll 20 main_window_of "$FIRST_PID")
    SECOND_PID=$(start_copy "$dir" "$OUT_DIR/second.log")
    second=$(poll 20 main_window_of "$SECOND_PID")
    if [ -z "$first" ] || [ -z "$second" ]; then
        fail "the two main windows did not both come up ('$first', '$second')"
        screenshot "$OUT_DIR/copies-missing.png"
        return
    fi
    pass "two copies are up: windows $first and $second (processes $FIRST_PID and $SECOND_PID)"
    add_entry "$first" "first copy" 'Jabłoń' 'Drzewo owocowe z sadu.' 'Łucja Sadowska'
    add_entry "$second" "second copy" 'Grusza' 'Też drzewo owocowe.' 'Źdźisław Gruszka'
    {
        cat "$WORK/sample.records"
        printf 'E\t%s\t%s\n' 'Jabłoń' 'Drzewo owocowe z sadu.' 'Grusza' 'Też drzewo owocowe.'
        printf 'A\t%s\n' 'Łucja Sadowska' 'Źdźisław Gruszka'
    } >"$WORK/both.wanted"
    expect_database "$dir" "both copies" "$WORK/both.wanted"

    echo "== a database replaced from outside"
    printf '%s\n\n%s\n%s\n\n%s\n%s\n\n' 'Obcy Autor' 'Zewnętrzne pierwsze' 'Z innego programu.' \
        'Zewnętrzne drugie' 'Też stamtąd.' >"$WORK/outside.txt"
    "$dir/korvalen-kvx" encode "$WORK/outside.txt" "$WORK/outside.kvx" &&
        cp "$WORK/outside.kvx" "$dir/.obcy.tmp" && mv -f "$dir/.obcy.tmp" "$dir/dane.kvx" || {
        fail "could not put the outside database in place"
        return
    }
    sleep 1.5 # an idle copy follows the disk within a second
    screenshot "$OUT_DIR/outside-followed.png" >/dev/null
    # The outside file holds neither copy's entry: each says so and offers to put it back.
    # This replacement was meant, so both are told No (Esc).
    local asked=0 box
    while box=$(poll 10 named_window 'Zniknęły zmiany') && [ -n "$box" ]; do
        asked=$((asked + 1))
        screenshot "$OUT_DIR/outside-question-$asked.png" >/dev/null
        send_keys "$box" Escape
        poll 5 eval "! window_is_viewable $box" >/dev/null
        [ "$asked" -lt 2 ] || break
    done
    if [ "$asked" -eq 2 ]; then
        pass "outside change: each copy names the entry it lost and asks"
    else
        fail "outside change: $asked of the two copies asked about their lost entry"
    fi
    add_entry "$first" "after the outside change" 'Śliwa' 'Drzewo o granatowych owocach.' \
        'Obcy Autor'
    {
        sorted_records_of "$WORK/outside.txt"
        printf 'E\t%s\t%s\n' 'Śliwa' 'Drzewo o granatowych owocach.'
    } >"$WORK/outside.wanted"
    expect_database "$dir" "outside change" "$WORK/outside.wanted"
    if kill -0 "$FIRST_PID" 2>/dev/null && kill -0 "$SECOND_PID" 2>/dev/null; then
        pass "both copies still run"
    else
        fail "a copy ended on its own"
    fi
    stop_copies
    stop_xvfb
}

run_copies
finish "two copies and an outside change"
