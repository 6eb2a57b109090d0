#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# The music reaches a real sound server: the staged program under Xvfb plays through a
# PulseAudio server of the test's own (a null sink, in a private runtime folder), whose
# monitor is recorded.
#
#   run-e2e-sound.sh STAGE_DIR OUTPUT_DIR
#
# 1. Within a second of the main window the music is heard (a 100 ms stretch with an RMS
#    above 0.01).
# 2. Over 10 s of playing, the CPU time of the program and of the server is printed; the test
#    fails only above 10 % of one core for either (a loaded machine slows everything).
# 3. Ctrl+M: silent (every 100 ms stretch below 0.001) from half a second after it on, and
#    within two seconds the program's stream on the server is corked or gone (none streams
#    silence).
# 4. Ctrl+M again: heard again within a second, through one stream that is not corked.
# 5. A short piece in place of probe.mid (a string note of half a second, then a rest to the
#    end at 2 s): the window's two-second tick starts it again at most a tick after its end,
#    so over 14 s it starts at least three times, each start within 4.4 s of the one before.
#    The loops' periods and the silences between them are printed.

set -u

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=lib.sh
. "$here/lib.sh"
# shellcheck source=../../scripts/sound-server.sh
. "$here/../../scripts/sound-server.sh"

take_stage_arguments "$@"

require_tools Xvfb xdotool xdpyinfo xwininfo import pulseaudio pactl parec python3
require_stage_files korvalen dane.kvx probe.mid korvalen_fluid.so
e2e_setup korvalen-e2e-sound

REC_PID=""
stop_recording() {
    if [ -n "$REC_PID" ]; then
        kill "$REC_PID" 2>/dev/null
        wait "$REC_PID" 2>/dev/null
        REC_PID=""
    fi
}
trap 'stop_recording; kill_app; stop_sound_server; cleanup' EXIT

RATE=22050
BYTES_PER_SECOND=$((RATE * 2)) # mono, 16 bits
REC=$WORK/monitor.raw

# Where the recording is now, in bytes.
mark() { stat -c %s "$REC" 2>/dev/null || echo 0; }

# The loudest and the quietest 100 ms stretch of the recording in [from, from + seconds).
levels() {
    python3 - "$REC" "$1" "$2" "$RATE" <<'PY'
import array, math, sys
path, start, seconds, rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
data = open(path, "rb").read()
start -= start % 2
end = min(len(data), start + int(seconds * rate) * 2)
block = rate // 10
samples = array.array("h")
samples.frombytes(data[start:end - (end - start) % 2])
levels = []
for i in range(0, len(samples) - block + 1, block):
    part = samples[i:i + block]
    levels.append(math.sqrt(sum(x * x for x in part) / block) / 32768)
print("%.4f %.4f %d" % (max(levels, default=0), min(levels, default=0), len(levels)))
PY
}

# How many milliseconds after the mark the sound stays below 0.001 RMS (in 10 ms steps).
silent_after_ms() {
    python3 - "$REC" "$1" "$RATE" <<'PY'
import array, math, sys
path, start, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
start -= start % 2
samples = array.array("h")
samples.frombytes(data[start:start + (len(data) - start) // 2 * 2])
step = rate // 100
loud = [math.sqrt(sum(x * x for x in samples[i:i + step]) / step) / 32768 >= 0.001
        for i in range(0, len(samples) - step + 1, step)]
last = max((i for i, l in enumerate(loud) if l), default=-1)
print((last + 1) * 10)
PY
}

# The starts of the loops of a piece in the recording from the mark on, and the silences
# before them: a silence is at least 100 ms of 10 ms stretches below 0.001 RMS, a start the
# first stretch heard after one (or the first heard at all). Prints the number of starts, then
# the periods from start to start and the silences before the starts after the first, in
# seconds, each list joined with commas ("-" when empty).
loops() {
    python3 - "$REC" "$1" "$RATE" <<'PY'
import array, math, sys
path, start, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
start -= start % 2
samples = array.array("h")
samples.frombytes(data[start:start + (len(data) - start) // 2 * 2])
step = rate // 100
heard = [math.sqrt(sum(x * x for x in samples[i:i + step]) / step) / 32768 >= 0.001
         for i in range(0, len(samples) - step + 1, step)]
starts, silences = [], []
quiet = None  # stretches since the last one heard; none heard yet
for i, h in enumerate(heard):
    if h:
        if quiet is None:
            starts.append(i / 100)
        elif quiet >= 10:
            silences.append(quiet / 100)
            starts.append(i / 100)
        quiet = 0
    elif quiet is not None:
        quiet += 1
periods = [b - a for a, b in zip(starts, starts[1:])]
show = lambda values: ",".join("%.2f" % v for v in values) or "-"
print(len(starts), show(periods), show(silences))
PY
}

# A Standard MIDI File of one track (96 ticks a quarter note at 120 beats a minute): a slow
# string note from the start to 0.5 s, a rest, the end of the track at 2 s.
write_short_piece() {
    python3 - "$1" <<'PY'
import struct, sys
track = bytes([0x00, 0xC0, 49, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,
               0x82, 0x20, 0xFF, 0x2F, 0x00])
header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
open(sys.argv[1], "wb").write(header + b"MTrk" + struct.pack(">I", len(track)) + track)
PY
}

# The program's playback streams on the server, one "yes" or "no" (corked) a line.
streams() {
    PULSE_SERVER="$SOUND_SERVER" PULSE_COOKIE="$WORK/sound/cookie" pactl list sink-inputs |
        awk '$1 == "Corked:" { print $2 }'
}
# shellcheck disable=SC2317 # called through poll
none_playing() { ! streams | grep -qx no; }
# shellcheck disable=SC2317 # called through poll
one_stream_playing() { [ "$(streams)" = no ]; }

# shellcheck disable=SC2317 # called through poll
recorded_at_least() { [ "$(mark)" -ge "$1" ]; }

# Waits until the recording holds the given number of seconds past the mark.
wait_past() {
    local bytes=$(($1 + $(awk -v s="$2" -v b="$BYTES_PER_SECOND" 'BEGIN { printf "%d", s * b }')))
    # The recording grows in real time: as long as the stretch, and more on a loaded machine.
    poll "$(awk -v s="$2" 'BEGIN { printf "%d", s + 10 }')" recorded_at_least "$bytes"
}

run() {
    local dir="$WORK/program" main m loud quiet count
    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return
    fi
    if ! start_sound_server "$WORK/sound"; then
        fail "could not start the sound server (log: $OUT_DIR/pulseaudio.log)"
        cp "$SOUND_LOG" "$OUT_DIR/pulseaudio.log" 2>/dev/null
        return
    fi
    pass "PulseAudio $SOUND_PID with a null sink at $SOUND_SERVER"
    PULSE_SERVER="$SOUND_SERVER" PULSE_COOKIE="$WORK/sound/cookie" parec -d "$SOUND_MONITOR" \
        --raw --format=s16le --rate=$RATE --channels=1 --latency-msec=20 \
        >"$REC" 2>"$OUT_DIR/parec.log" &
    REC_PID=$!
    prepare_copy "$dir" korvalen_fluid.so || {
        fail "could not copy the program"
        return
    }
    start_app "$dir" "$OUT_DIR/program.log" PULSE_SERVER="$SOUND_SERVER" \
        PULSE_COOKIE="$WORK/sound/cookie"

    main=$(poll 20 main_window)
    m=$(mark)
    if [ -z "$main" ]; then
        fail "no main window within 20 s"
        return
    fi
    pass "main window $main is up"

    wait_past "$m" 1
    read -r loud quiet count <<<"$(levels "$m" 1)"
    if awk -v l="$loud" 'BEGIN { exit !(l > 0.01) }'; then
        pass "heard within a second of the main window (loudest 100 ms: RMS $loud)"
    else
        fail "not heard within a second of the main window (loudest of $count stretches: RMS $loud)"
    fi

    local p0 s0 p1 s1 hz
    hz=$(getconf CLK_TCK)
    p0=$(cpu_ticks "$APP_PID") s0=$(cpu_ticks "$SOUND_PID")
    sleep 10
    p1=$(cpu_ticks "$APP_PID") s1=$(cpu_ticks "$SOUND_PID")
    if [ -z "$p1" ] || [ -z "$s1" ]; then
        fail "the program or the sound server ended while playing"
        return
    fi
    local cpu
    cpu=$(awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" \
        'BEGIN { printf "%.1f %.1f", 100 * p / hz / 10, 100 * s / hz / 10 }')
    read -r p_cpu s_cpu <<<"$cpu"
    echo "cpu over 10 s of music: program $p_cpu %, sound server $s_cpu % of one core (goal 3 %)"
    if awk -v p="$p_cpu" -v s="$s_cpu" 'BEGIN { exit !(p <= 10 && s <= 10) }'; then
        pass "the music costs at most 10 % of a core in the program and in the server"
    else
        fail "the music costs more than 10 % of a core (program $p_cpu %, server $s_cpu %)"
    fi

    send_keys "$main" ctrl+m
    m=$(mark)
    wait_past "$m" 1.5
    echo "after Ctrl+M (as the key reached the program) the sink went silent in $(silent_after_ms "$m") ms"
    read -r loud quiet count <<<"$(levels $((m + BYTES_PER_SECOND / 2)) 1)"
    if [ "$count" -gt 0 ] && awk -v l="$loud" 'BEGIN { exit !(l < 0.001) }'; then
        pass "Ctrl+M: silent from half a second on (loudest 100 ms after: RMS $loud)"
    else
        fail "Ctrl+M: still sounding half a second later (loudest of $count stretches: RMS $loud)"
    fi
    if poll 2 none_playing >/dev/null; then
        pass "Ctrl+M: the program's stream on the sound server is corked or gone (corked: $(streams | tr '\n' ' '))"
    else
        fail "Ctrl+M: the program still streams to the sound server (corked: $(streams | tr '\n' ' '))"
    fi

    send_keys "$main" ctrl+m
    m=$(mark)
    wait_past "$m" 1
    read -r loud quiet count <<<"$(levels "$m" 1)"
    if awk -v l="$loud" 'BEGIN { exit !(l > 0.01) }'; then
        pass "Ctrl+M again: heard again within a second (loudest 100 ms: RMS $loud)"
    else
        fail "Ctrl+M again: not heard within a second (loudest of $count stretches: RMS $loud)"
    fi
    if one_stream_playing; then
        pass "Ctrl+M again: one stream on the sound server, not corked"
    else
        fail "Ctrl+M again: the streams on the sound server are not one playing (corked: $(streams | tr '\n' ' '))"
    fi
    kill_app

    local starts periods silences
    write_short_piece "$dir/probe.mid"
    start_app "$dir" "$OUT_DIR/program-loop.log" PULSE_SERVER="$SOUND_SERVER" \
        PULSE_COOKIE="$WORK/sound/cookie"
    main=$(poll 20 main_window)
    m=$(mark)
    if [ -z "$main" ]; then
        fail "the short piece: no main window within 20 s"
    else
        wait_past "$m" 14
        read -r starts periods silences <<<"$(loops "$m")"
        echo "the short piece (2 s) over 14 s: $starts starts, every $periods s, silent $silences s between"
        if [ "$starts" -ge 3 ] && awk -v p="$periods" 'BEGIN {
            n = split(p, v, ","); for (i = 1; i <= n; i++) if (v[i] + 0 > 4.4) exit 1 }'; then
            pass "the short piece starts again within a tick of its end (every $periods s)"
        else
            fail "the short piece waits more than a tick at its end ($starts starts, every $periods s)"
        fi
    fi
    kill_app
    stop_recording
    stop_sound_server
    if [ -z "$SOUND_PID" ]; then
        pass "the sound server the test started is stopped"
    fi
}

run
finish e2e-sound
