#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Composes Korvalen's background tune and writes it to resources/probe.mid:
# an original, calm piece in F major (~88 bpm, about 57 s) for electric piano,
# warm strings, nylon guitar and bass, ending on a held chord so it loops well.
# Re-run from the repository root:  python3 resources/music/make-probe.py
# Standard library only; output is byte-for-byte identical on every run.

import os
import struct
import sys

PPQ = 480                      # ticks per quarter note
BEATS_PER_BAR = 4

# Tempo map in bars: (bar index starting at 0, bpm). A gentle ritardando
# into the final chord.
TEMPO_MAP = [(0, 88), (17, 84), (18, 78)]

# Harmony, one chord per bar. Names are resolved by CHORDS below.
PROGRESSION = [
    "F", "Bb",                                   # intro
    "F", "Dm", "Bb", "C", "F", "Dm", "Bb", "C",  # first theme
    "Dm", "Bb", "F", "C", "Gm", "Bb", "C", "C7", # second theme
    "F", "F",                                    # final chord, rings out
]

# root MIDI note for the bass (octave 2), intervals of the chord
CHORDS = {
    "F":  (41, (0, 4, 7)),
    "Bb": (34, (0, 4, 7)),
    "C":  (36, (0, 4, 7)),
    "C7": (36, (0, 4, 7, 10)),
    "Dm": (38, (0, 3, 7)),
    "Gm": (43, (0, 3, 7)),
}

# String pad voicings kept close together so the voices barely move.
PAD_VOICING = {
    "F":  (53, 57, 60),
    "Dm": (53, 57, 62),
    "Bb": (53, 58, 62),
    "C":  (52, 55, 60),
    "C7": (52, 58, 60),
    "Gm": (55, 58, 62),
}

# Melody, per bar: list of (MIDI note or None for a rest, length in beats).
MELODY = [
    [(None, 4)],
    [(None, 3), (67, 0.5), (69, 0.5)],                      # pickup
    [(72, 1), (69, 0.5), (72, 0.5), (77, 2)],               # F
    [(76, 1), (74, 1), (72, 1), (69, 1)],                   # Dm
    [(70, 1.5), (72, 0.5), (74, 1), (70, 1)],               # Bb
    [(72, 2), (70, 0.5), (69, 0.5), (67, 1)],               # C
    [(69, 1), (72, 1), (77, 1), (79, 1)],                   # F
    [(81, 2), (77, 1), (74, 1)],                            # Dm
    [(74, 1), (77, 1), (76, 1), (74, 1)],                   # Bb
    [(72, 1), (74, 1), (76, 2)],                            # C (half close)
    [(77, 1.5), (76, 0.5), (74, 2)],                        # Dm
    [(74, 1.5), (72, 0.5), (70, 2)],                        # Bb
    [(72, 1), (69, 1), (72, 1), (77, 1)],                   # F
    [(76, 2), (74, 1), (72, 1)],                            # C
    [(70, 1.5), (72, 0.5), (74, 1), (79, 1)],               # Gm
    [(77, 2), (74, 1), (70, 1)],                            # Bb
    [(72, 1), (76, 1), (79, 2)],                            # C
    [(79, 2), (74, 1), (76, 1)],                            # C7
    [(77, 7), (None, 1)],                                   # F, held
    [],
]

# Channels (0-based; channel index 9 is percussion and stays unused).
CH_MELODY, CH_PAD, CH_GUITAR, CH_BASS = 0, 1, 2, 3
PROGRAMS = {                   # General MIDI program numbers, 0-based
    CH_MELODY: 4,              # Electric Piano 1
    CH_PAD: 49,                # String Ensemble 2 (slow strings)
    CH_GUITAR: 24,             # Acoustic Guitar (nylon)
    CH_BASS: 32,               # Acoustic Bass
}
# (volume CC7, pan CC10, reverb CC91, chorus CC93)
MIXER = {
    CH_MELODY: (120, 60, 70, 20),
    CH_PAD:    (104, 76, 80, 30),
    CH_GUITAR: (100, 44, 60, 10),
    CH_BASS:   (118, 64, 40, 0),
}
MAX_VELOCITY = 100

TOTAL_BARS = len(PROGRESSION)
FINAL_BAR = TOTAL_BARS - 2
END_TICK = TOTAL_BARS * BEATS_PER_BAR * PPQ + PPQ   # one beat of tail


def beats(b):
    return int(round(b * PPQ))


def bar_tick(bar):
    return bar * BEATS_PER_BAR * PPQ


# ---------------------------------------------------------------- encoding

def vlq(value):
    """Variable-length quantity: 7 bits per byte, high bit marks continuation."""
    if value < 0 or value > 0x0FFFFFFF:
        raise ValueError("VLQ out of range: %r" % value)
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


class Track:
    def __init__(self, name):
        # each event: (tick, priority, sequence, bytes); priority puts
        # setup first, then note-offs before note-ons on the same tick
        self.events = []
        self.seq = 0
        self.add(0, 0, meta(0x03, name.encode("ascii")))

    def add(self, tick, priority, data):
        self.events.append((tick, priority, self.seq, data))
        self.seq += 1

    def note(self, ch, tick, length, pitch, vel):
        if not 0 < vel <= MAX_VELOCITY:
            raise ValueError("velocity %d out of range" % vel)
        self.add(tick, 2, bytes([0x90 | ch, pitch, vel]))
        self.add(tick + length, 1, bytes([0x80 | ch, pitch, 0]))

    def cc(self, ch, tick, number, value, priority=0):
        self.add(tick, priority, bytes([0xB0 | ch, number, value]))

    def encode(self):
        body = bytearray()
        now = 0
        for tick, _, _, data in sorted(self.events):
            if tick > END_TICK:
                raise ValueError("event after end of track")
            body += vlq(tick - now) + data
            now = tick
        body += vlq(END_TICK - now) + meta(0x2F, b"")
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def setup_channel(track, ch):
    vol, pan, rev, cho = MIXER[ch]
    track.add(0, 0, bytes([0xC0 | ch, PROGRAMS[ch]]))
    track.cc(ch, 0, 7, vol)
    track.cc(ch, 0, 11, 127)
    track.cc(ch, 0, 10, pan)
    track.cc(ch, 0, 91, rev)
    track.cc(ch, 0, 93, cho)


# ------------------------------------------------------------- composition

def accent(beat_pos):
    """Small velocity lift on strong beats, so lines breathe a little."""
    if beat_pos % BEATS_PER_BAR == 0:
        return 6
    if beat_pos % 2 == 0:
        return 3
    if beat_pos != int(beat_pos):
        return -3
    return 0


def conductor_track():
    t = Track("Korvalen - probe")
    t.add(0, 0, meta(0x58, bytes([4, 2, 24, 8])))      # 4/4
    t.add(0, 0, meta(0x59, bytes([0xFF, 0])))          # F major (one flat)
    for bar, bpm in TEMPO_MAP:
        t.add(bar_tick(bar), 0, meta(0x51, (60000000 // bpm).to_bytes(3, "big")))
    return t


def melody_track():
    t = Track("Electric piano")
    setup_channel(t, CH_MELODY)
    for bar, notes in enumerate(MELODY):
        pos = 0.0
        for pitch, length in notes:
            if pitch is not None:
                vel = 82 + accent(pos)
                # the phrase peaks swell slightly; the last note sits back
                if pitch >= 79:
                    vel += 4
                if bar == FINAL_BAR:
                    vel = 76
                # tiny gap between notes keeps the line articulated
                dur = beats(length) - (20 if length < 3 else 0)
                t.note(CH_MELODY, bar_tick(bar) + beats(pos), dur, pitch, vel)
            pos += length
        # a held note may run on into a following empty bar
        spill = bar + 1 < len(MELODY) and not MELODY[bar + 1]
        if notes and abs(pos - BEATS_PER_BAR * (2 if spill else 1)) > 1e-9:
            raise ValueError("melody bar %d has %g beats" % (bar, pos))
    return t


def pad_track():
    t = Track("Strings")
    setup_channel(t, CH_PAD)
    bar = 0
    while bar < TOTAL_BARS:
        name = PROGRESSION[bar]
        if bar == FINAL_BAR:
            # final chord: held through both closing bars, with the octave
            # added, fading with expression so it dies away rather than stops
            for p in PAD_VOICING[name] + (65,):
                t.note(CH_PAD, bar_tick(bar), beats(7), p, 70)
            start = bar_tick(bar) + beats(3)
            steps = 16
            for i in range(steps + 1):
                value = 127 - (127 - 40) * i // steps
                t.cc(CH_PAD, start + i * beats(4) // steps, 11, value, 1)
            break
        vel = 60 if bar < 2 else 68
        for p in PAD_VOICING[name]:
            # slight overlap-free legato: release just before the next chord
            t.note(CH_PAD, bar_tick(bar), beats(4) - 10, p, vel)
        bar += 1
    return t


def guitar_track():
    t = Track("Nylon guitar")
    setup_channel(t, CH_GUITAR)
    for bar, name in enumerate(PROGRESSION):
        bass_root, ivs = CHORDS[name]
        root = bass_root + 12
        while root < 48:
            root += 12
        third = ivs[1]
        top = 10 if 10 in ivs else 12
        if bar >= FINAL_BAR:
            if bar == FINAL_BAR:
                # one slow, soft strum that is left to ring
                for i, iv in enumerate((0, 7, 12, 12 + third, 19)):
                    t.note(CH_GUITAR, bar_tick(bar) + i * 40,
                           beats(6.5) - i * 40, root + iv, 64 - i * 2)
            continue
        pattern = (0, 7, 12, 12 + third, top, 7, 12 + third, 7)
        for i, iv in enumerate(pattern):
            pos = i * 0.5
            vel = 60 + accent(pos) // 2
            if bar < 2:
                vel -= 4
            # notes ring slightly into the next one; the last of the bar
            # stops on the barline so it never collides with the next chord
            last = i == len(pattern) - 1
            t.note(CH_GUITAR, bar_tick(bar) + beats(pos),
                   beats(0.5) + (-10 if last else 60), root + iv, vel)
    return t


def bass_track():
    t = Track("Bass")
    setup_channel(t, CH_BASS)
    for bar, name in enumerate(PROGRESSION):
        root, _ = CHORDS[name]
        if bar >= FINAL_BAR:
            if bar == FINAL_BAR:
                t.note(CH_BASS, bar_tick(bar), beats(6.5), root, 80)
            continue
        if bar == 0:
            t.note(CH_BASS, bar_tick(bar), beats(3.8), root, 72)
            continue
        t.note(CH_BASS, bar_tick(bar), beats(2.8), root, 84)
        t.note(CH_BASS, bar_tick(bar) + beats(3), beats(0.9), root + 7, 74)
    return t


def compose():
    tracks = [conductor_track(), melody_track(), pad_track(),
              guitar_track(), bass_track()]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    return header + b"".join(t.encode() for t in tracks)


# ---------------------------------------------------------- self-checking
# An independent reader for what we wrote: it decodes every track, checks
# the structure is valid and measures the playing time with the tempo map.

def read_vlq(data, i):
    value = 0
    for _ in range(4):
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, i
    raise ValueError("VLQ longer than 4 bytes")


def parse(data):
    if data[:4] != b"MThd":
        raise ValueError("missing MThd")
    hlen, fmt, ntrk, division = struct.unpack(">IHHH", data[4:14])
    if hlen != 6 or fmt not in (0, 1) or division & 0x8000:
        raise ValueError("unexpected header")
    pos = 8 + hlen
    tracks = []
    for _ in range(ntrk):
        if data[pos:pos + 4] != b"MTrk":
            raise ValueError("missing MTrk at %d" % pos)
        (length,) = struct.unpack(">I", data[pos + 4:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("truncated track")
        pos += 8 + length
        events, i, tick, status, ended = [], 0, 0, None, False
        while i < len(body):
            if ended:
                raise ValueError("data after end-of-track")
            delta, i = read_vlq(body, i)
            tick += delta
            b = body[i]
            if b == 0xFF:
                kind = body[i + 1]
                n, i = read_vlq(body, i + 2)
                events.append((tick, "meta", kind, body[i:i + n]))
                i += n
                ended = kind == 0x2F
                continue
            if b & 0x80:
                status = b
                i += 1
            elif status is None:
                raise ValueError("running status without status")
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            events.append((tick, "midi", status, bytes(body[i:i + size])))
            i += size
        if not ended:
            raise ValueError("track without end-of-track")
        tracks.append(events)
    if pos != len(data):
        raise ValueError("trailing bytes after last track")
    return division, tracks


def seconds_at(tick, tempos, division):
    total, last_tick, usec = 0.0, 0, 500000
    for t, u in tempos:
        if t >= tick:
            break
        total += (t - last_tick) * usec / division / 1e6
        last_tick, usec = t, u
    return total + (tick - last_tick) * usec / division / 1e6


def verify(data):
    division, tracks = parse(data)
    tempos = sorted((t, int.from_bytes(d, "big")) for tr in tracks
                    for t, k, kind, d in tr if k == "meta" and kind == 0x51)
    if not tempos or tempos[0][0] != 0:
        raise ValueError("tempo must be set at the start")
    end = max(tr[-1][0] for tr in tracks)
    duration = seconds_at(end, tempos, division)
    notes, programmed, used = 0, set(), set()
    for tr in tracks:
        sounding = {}
        for tick, kind, status, d in tr:
            if kind != "midi":
                continue
            ch, op = status & 0x0F, status & 0xF0
            if op == 0xC0:
                if tick != 0:
                    raise ValueError("program change after the start")
                programmed.add(ch)
            elif op == 0x90 and d[1] > 0:
                if d[1] > MAX_VELOCITY:
                    raise ValueError("velocity %d too loud" % d[1])
                key = (ch, d[0])
                if key in sounding:
                    raise ValueError("note %r retriggered while sounding" % (key,))
                sounding[key] = tick
                used.add(ch)
                notes += 1
            elif op == 0x80 or (op == 0x90 and d[1] == 0):
                if sounding.pop((ch, d[0]), None) is None:
                    raise ValueError("note-off without note-on %r" % (d,))
        if sounding:
            raise ValueError("notes left hanging: %r" % sorted(sounding))
    if 9 in used:
        raise ValueError("percussion channel is not meant to be used")
    if not used <= programmed:
        raise ValueError("channels without a program change: %r" % (used - programmed))
    if not 45 <= duration <= 75:
        raise ValueError("duration %.1f s outside 45-75 s" % duration)
    return duration, notes, len(tracks)


def self_test():
    # reference encodings from the Standard MIDI File description
    for value, enc in [(0, b"\x00"), (0x40, b"\x40"), (0x7F, b"\x7F"),
                       (0x80, b"\x81\x00"), (0x2000, b"\xC0\x00"),
                       (0x3FFF, b"\xFF\x7F"), (0x4000, b"\x81\x80\x00"),
                       (0x1FFFFF, b"\xFF\xFF\x7F"),
                       (0x200000, b"\x81\x80\x80\x00"),
                       (0x0FFFFFFF, b"\xFF\xFF\xFF\x7F")]:
        if vlq(value) != enc or read_vlq(enc, 0) != (value, len(enc)):
            raise AssertionError("VLQ mismatch for %#x" % value)
    for bad in (-1, 0x10000000):
        try:
            vlq(bad)
        except ValueError:
            pass
        else:
            raise AssertionError("VLQ accepted %r" % bad)
    if compose() != compose():
        raise AssertionError("output is not deterministic")


def main():
    self_test()
    data = compose()
    duration, notes, ntracks = verify(data)
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.normpath(os.path.join(here, "..", "probe.mid"))
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s: %d bytes, %d tracks, %d notes, %.1f s"
          % (out, len(data), ntracks, notes, duration))
    return 0


if __name__ == "__main__":
    sys.exit(main())
