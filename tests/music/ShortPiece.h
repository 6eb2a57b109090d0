// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace shortpiece {

// 96 ticks a quarter note at the default 120 beats a minute.
constexpr int TicksPerSecond = 192;

namespace detail {

inline QByteArray variableLength(quint32 value) {
    QByteArray bytes(1, char(value & 0x7f));
    while (value >>= 7) {
        bytes.prepend(char(0x80 | (value & 0x7f)));
    }
    return bytes;
}

inline QByteArray bigEndian32(quint32 value) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += char((value >> shift) & 0xff);
    }
    return bytes;
}

} // namespace detail

// A Standard MIDI File of one track that plays middle C on the General MIDI program from the
// start to noteOffTick and ends at endTick (not before the note's end).
inline QByteArray shortPiece(int noteOffTick, int endTick, int program = 0) {
    using detail::variableLength;
    QByteArray track;
    track += variableLength(0) + QByteArray::fromHex("c0") + char(program);
    track += variableLength(0) + QByteArray::fromHex("903c64");
    track += variableLength(quint32(noteOffTick)) + QByteArray::fromHex("803c00");
    track +=
        variableLength(quint32(qMax(0, endTick - noteOffTick))) + QByteArray::fromHex("ff2f00");
    return QByteArray::fromHex("4d546864000000060000000100604d54726b") +
           detail::bigEndian32(quint32(track.size())) + track;
}

} // namespace shortpiece
