# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# A private PulseAudio server with one null sink, for the tests and benchmarks that listen to
# the music; sourced, never run on its own.
#
#   start_sound_server DIR   starts it with its runtime, home and socket in DIR (made 0700),
#                            exports SOUND_PID, SOUND_SERVER (for PULSE_SERVER) and
#                            SOUND_MONITOR (the source to record what the sink plays)
#   stop_sound_server        stops the server that start_sound_server started
#
# The server loads no configuration of the machine (-n): a socket of its own that takes any
# client, and the null sink. It runs as whoever calls it; as root PulseAudio only warns
# that it was meant for a desktop user. It gets no display and no session bus, so it neither
# autolaunches a D-Bus daemon nor publishes itself on the X server.

# shellcheck shell=bash disable=SC2034

SOUND_PID=""
SOUND_SERVER=""
SOUND_MONITOR=korvalen_null.monitor
SOUND_LOG=""

sound_server_answers() {
    env -u DISPLAY PULSE_SERVER="$SOUND_SERVER" PULSE_COOKIE="$SOUND_DIR/cookie" \
        pactl info >/dev/null 2>&1
}

start_sound_server() {
    SOUND_DIR=$1
    mkdir -p "$SOUND_DIR/runtime" "$SOUND_DIR/home" || return 1
    chmod 700 "$SOUND_DIR" "$SOUND_DIR/runtime" "$SOUND_DIR/home"
    SOUND_SERVER="unix:$SOUND_DIR/runtime/native"
    SOUND_LOG="$SOUND_DIR/pulseaudio.log"
    env -u DISPLAY -u PULSE_SERVER HOME="$SOUND_DIR/home" XDG_RUNTIME_DIR="$SOUND_DIR/runtime" \
        XDG_CONFIG_HOME="$SOUND_DIR/home/.config" DBUS_SESSION_BUS_ADDRESS=disabled: \
        pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --system=no \
        --realtime=no --high-priority=no --log-target=stderr \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$SOUND_DIR/runtime/native" \
        -L "module-null-sink sink_name=korvalen_null rate=44100 channels=2" \
        >"$SOUND_LOG" 2>&1 &
    SOUND_PID=$!
    local tries=100
    while [ "$tries" -gt 0 ]; do
        if ! kill -0 "$SOUND_PID" 2>/dev/null; then
            wait "$SOUND_PID" 2>/dev/null
            SOUND_PID=""
            return 1
        fi
        if sound_server_answers; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    stop_sound_server
    return 1
}

stop_sound_server() {
    if [ -n "$SOUND_PID" ]; then
        kill "$SOUND_PID" 2>/dev/null
        wait "$SOUND_PID" 2>/dev/null
        SOUND_PID=""
    fi
}

# The CPU time of a process so far, user and system, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null
}
