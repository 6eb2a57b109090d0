#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# End-to-end run with the real accessibility bus (AT-SPI) on a real X server (Xvfb 800x600,
# no window manager, no desktop session).
#
#   run-e2e-a11y.sh STAGE_DIR OUTPUT_DIR
#
# The script starts a private D-Bus session bus of its own and, through it, the accessibility
# bus (at-spi-bus-launcher, its bus and the registry), runs the program from a temporary copy
# of STAGE_DIR with Qt's accessibility bridge on, and reads the program as a screen reader
# does (tests/e2e/a11y-tree.py, on python3-pyatspi):
# 1. the main window's tree: every control named, the arrows and the banner with their press
#    actions;
# 2. Ctrl+N, the new-entry dialog's tree; its fields filled through their text interfaces and
#    OK pressed through its action: the entry is in the database (korvalen-kvx decode);
# 3. Ctrl+Q, Enter: exit status 0.
# 4. A copy in a folder whose name is not UTF-8 (the byte 0xB1, "ą" in ISO-8859-2): no main
#    window, only a message box whose text, as read over the bus, says the program cannot
#    work in that folder and names it as the program shows it (U+FFFD for the byte); Return
#    closes it, exit status 1, and the folder is as it was.
# Last, every process of the two buses is stopped by its id and must be gone. The trees are
# written to OUTPUT_DIR.

# The helpers below are called through poll and the traps, which shellcheck cannot follow.
# shellcheck disable=SC2317

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

take_stage_arguments "$@"
XVFB_LOG_NAME='xvfb-a11y.log'
TREE_PY="$(dirname "${BASH_SOURCE[0]}")/a11y-tree.py"
# Debian's own Python, which has python3-pyatspi (another python3 may stand first on PATH).
PYTHON=/usr/bin/python3
HEADWORD='Żółw błotny'
DESCRIPTION='Gad z rodziny żółwi błotnych, żyjący w Polsce.'
AUTHOR='Ludwik Ślązak'

require_tools Xvfb xdotool xdpyinfo xwininfo dbus-daemon dbus-send awk
require_stage_files korvalen korvalen-kvx dane.kvx probe.mid
if [ ! -x /usr/libexec/at-spi-bus-launcher ] || ! "$PYTHON" -c 'import pyatspi' 2>/dev/null; then
    echo "FAIL: at-spi2-core and python3-pyatspi are needed (scripts/setup installs them)"
    exit 1
fi
e2e_setup korvalen-e2e-a11y

BUS_PID=""
BUS_PIDS=()   # the accessibility bus's processes, started by D-Bus activation
A11Y_ADDRESS=""

# Stops the buses' processes by their ids, then the session bus. The registry is started
# only when a reader first asks for it, so its id is asked for here.
stop_buses() {
    local pid
    if [ -n "$A11Y_ADDRESS" ]; then
        pid=$(pid_of_name "$A11Y_ADDRESS" org.a11y.atspi.Registry)
        [ -n "$pid" ] && BUS_PIDS+=("$pid")
        A11Y_ADDRESS=""
    fi
    for pid in "${BUS_PIDS[@]}" $BUS_PID; do
        kill "$pid" 2>/dev/null
    done
    if [ -n "$BUS_PID" ]; then
        wait "$BUS_PID" 2>/dev/null
    fi
}

# A process that has ended (a zombie waiting for its parent counts as ended).
process_gone() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null)
    [ -z "$state" ] || [ "${state:0:1}" = Z ]
}

trap 'kill_app; stop_buses; cleanup' EXIT

# The process id behind a bus name, asked of the bus at the address.
pid_of_name() {
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$2" 2>/dev/null |
        awk '/uint32/ { print $2 }'
}

# The private session bus and, activated through it, the accessibility bus.
start_buses() {
    local a11y pid
    mkdir -p "$WORK/runtime" && chmod 700 "$WORK/runtime"
    export XDG_RUNTIME_DIR="$WORK/runtime"
    dbus-daemon --session --nofork --print-address=1 \
        --address="unix:path=$WORK/runtime/session-bus" >"$WORK/bus.address" \
        2>"$OUT_DIR/dbus.log" &
    BUS_PID=$!
    poll 5 test -s "$WORK/bus.address" || return 1
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    a11y=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>>"$OUT_DIR/dbus.log" | sed -n 's/^ *string "\(.*\)"$/\1/p')
    if [ -z "$a11y" ]; then
        echo "the accessibility bus did not start: $(tail -n 3 "$OUT_DIR/dbus.log")"
        return 1
    fi
    echo "accessibility bus at $a11y"
    A11Y_ADDRESS=$a11y
    # The launcher, and the bus it runs.
    pid=$(pid_of_name "$DBUS_SESSION_BUS_ADDRESS" org.a11y.Bus)
    [ -n "$pid" ] && BUS_PIDS+=("$pid")
    pid=$(pid_of_name "$a11y" org.freedesktop.DBus)
    [ -n "$pid" ] && BUS_PIDS+=("$pid")
    [ ${#BUS_PIDS[@]} -eq 2 ]
}

saved_entry() {
    "$1/korvalen-kvx" decode "$1/dane.kvx" >"$WORK/now.txt" 2>/dev/null &&
        records_of "$WORK/now.txt" >"$WORK/now.records" &&
        has_record "$WORK/now.records" E "$HEADWORD" "$DESCRIPTION" &&
        has_record "$WORK/now.records" A "$AUTHOR"
}

run_a11y() {
    echo "== 800x600: the program over the accessibility bus"
    local dir="$WORK/program" main box
    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return
    fi
    if ! start_buses; then
        fail "could not start the private session bus and the accessibility bus"
        return
    fi
    pass "private session bus and accessibility bus are up"
    if ! prepare_copy "$dir" korvalen-kvx; then
        fail "could not prepare the program folder"
        return
    fi
    # No desktop session: the bridge is switched on by the variables, not by a screen reader
    # announcing itself.
    start_app "$dir" "$OUT_DIR/a11y.log" -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "no visible window '$TITLE' within 20 s"
        return
    fi
    pass "main window $main is up"
    : >"$OUT_DIR/tree-main.txt"
    timeout 60 "$PYTHON" "$TREE_PY" main "$OUT_DIR/tree-main.txt" || FAILURES=$((FAILURES + 1))

    send_keys "$main" ctrl+n
    if ! poll 10 window_sized "$NEW_ENTRY_SIZE" >/dev/null; then
        fail "new entry: no window of $NEW_ENTRY_SIZE appeared after Ctrl+N"
        return
    fi
    : >"$OUT_DIR/tree-nowe-haslo.txt"
    timeout 60 "$PYTHON" "$TREE_PY" new-entry "$OUT_DIR/tree-nowe-haslo.txt" "$HEADWORD" \
        "$DESCRIPTION" "$AUTHOR" || FAILURES=$((FAILURES + 1))
    if poll 5 saved_entry "$dir"; then
        pass "database: holds '$HEADWORD' / '$DESCRIPTION' and the author '$AUTHOR'"
    else
        fail "database: the entry pressed in through the accessibility bus is not saved"
    fi

    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "no question appeared after Ctrl+Q"
        return
    fi
    send_keys "$box" Return
    wait_for_exit 10
    if [ "${APP_STATUS:-x}" = 0 ]; then
        pass "exit status 0"
    else
        fail "exit status ${APP_STATUS:-none} (expected 0)"
    fi
}

run_refusal() {
    echo "== 800x600: a copy in a folder whose name is not UTF-8"
    local dir="$WORK/kopia-"$'\xb1' shown said box
    shown="$(cd "$WORK" && pwd -P)/kopia-"$'\xef\xbf\xbd'
    if [ -z "$XVFB_PID" ] || [ -z "$A11Y_ADDRESS" ]; then
        fail "not-UTF-8 folder: no X server or accessibility bus left to run on"
        return
    fi
    if ! prepare_copy "$dir"; then
        fail "not-UTF-8 folder: could not prepare the program folder"
        return
    fi
    start_app "$dir" "$OUT_DIR/a11y-not-utf8.log" -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
    box=$(poll 20 named_window Korvalen)
    if [ -z "$box" ]; then
        fail "not-UTF-8 folder: no message box 'Korvalen' within 20 s"
        app_running || echo "the program has already ended"
        return
    fi
    pass "not-UTF-8 folder: message box $box is up"
    if main_window >/dev/null; then
        fail "not-UTF-8 folder: the main window is visible beside the box"
    else
        pass "not-UTF-8 folder: no main window"
    fi
    # shellcheck disable=SC1111 # the Polish quotation marks are the box's own
    said="nie może pracować w folderze „$shown”: jego ścieżka zawiera znaki, które nie są \
zapisane w kodowaniu UTF-8"
    : >"$OUT_DIR/tree-not-utf8.txt"
    timeout 60 "$PYTHON" "$TREE_PY" refusal "$OUT_DIR/tree-not-utf8.txt" "$said" ||
        FAILURES=$((FAILURES + 1))
    send_keys "$box" Return
    wait_for_exit 10
    if [ "${APP_STATUS:-x}" = 1 ]; then
        pass "not-UTF-8 folder: exit status 1"
    else
        fail "not-UTF-8 folder: exit status ${APP_STATUS:-none} (expected 1)"
    fi
    check_folder_untouched "$dir" "not-UTF-8 folder"
}

run_a11y
kill_app
run_refusal
kill_app
stop_buses
echo "bus processes stopped: ${BUS_PIDS[*]} $BUS_PID"
gone=0
for pid in "${BUS_PIDS[@]}" $BUS_PID; do
    if poll 5 process_gone "$pid"; then
        gone=$((gone + 1))
    else
        fail "bus process $pid ($(ps -o comm= -p "$pid")) is still running"
    fi
done
[ "$gone" -gt 0 ] && pass "all $gone processes of the two buses are stopped"
BUS_PIDS=()
BUS_PID=""
stop_xvfb
finish "e2e accessibility"
