// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/LineScrambler.h"

#include "store/LineFile.h"

namespace store {
namespace {

using Direction = LineShifter::Direction;

uchar shift(uchar byte, qint16 amount, Direction direction) {
    // The wrap is by 255, not 256: the format was defined that way and files depend on it.
    qint16 v = byte;
    if (direction == Direction::Scramble) {
        v = qint16(v + amount);
        if (v > 255) {
            v = qint16(v - 255);
        }
    } else {
        v = qint16(v - amount);
        if (v < 0) {
            v = qint16(v + 255);
        }
    }
    return uchar(v);
}

// Shifts one line and returns the group position it leaves (unchanged for an empty line).
qint16 shiftLine(char* line, qsizetype L, qint16 GroupPos, const ShiftAmounts& CodeKey,
                 Direction direction) {
    for (qsizetype i = 1; i <= L; i += 5) {
        for (GroupPos = 1; GroupPos <= 5; ++GroupPos) {
            const qsizetype n = i + GroupPos - 1;
            if (n > L) {
                return GroupPos;
            }
            line[n - 1] = char(shift(uchar(line[n - 1]), CodeKey(GroupPos), direction));
        }
    }
    return GroupPos;
}

QByteArray transform(QByteArray content, const ShiftAmounts& CodeKey, Direction direction) {
    char* data = content.data();
    const qsizetype size = content.size();
    const QByteArrayView view(content);
    LineShifter shifter(CodeKey, direction);
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = findLineEnd(view, start);
        shifter.nextLine(data + start, end - start);
        start = end + 2;
    }
    return content;
}

} // namespace

void LineShifter::nextLine(char* line, qsizetype length) {
    if (m_passThrough > 0) {
        --m_passThrough;
        return;
    }
    m_groupPos = shiftLine(line, length, m_groupPos, m_codeKey, m_direction);
    m_passThrough = m_groupPos - 1;
}

QByteArray scrambleFile(QByteArray content, const ShiftAmounts& CodeKey) {
    return transform(std::move(content), CodeKey, Direction::Scramble);
}

QByteArray unscrambleFile(QByteArray content, const ShiftAmounts& CodeKey) {
    return transform(std::move(content), CodeKey, Direction::Unscramble);
}

int firstLineSplitByScrambling(QByteArrayView plain, QByteArrayView scrambled) {
    // Both have their line ends in the same places; a CR LF anywhere else is one too many.
    int line = 1;
    for (qsizetype start = 0; start < plain.size(); ++line) {
        const qsizetype end = findLineEnd(plain, start);
        if (findLineEnd(scrambled.sliced(start, end - start), 0) != end - start) {
            return line;
        }
        start = end + 2;
    }
    return 0;
}

} // namespace store
