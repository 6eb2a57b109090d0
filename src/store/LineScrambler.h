// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace store {

// The five shift amounts of the scrambler, indexed 1 to 5 as shifts(g).
class ShiftAmounts {
public:
    constexpr ShiftAmounts(qint16 k1, qint16 k2, qint16 k3, qint16 k4, qint16 k5)
        : m_amounts{k1, k2, k3, k4, k5} {}
    constexpr qint16 operator()(int g) const { return m_amounts[g - 1]; }
    constexpr bool operator==(const ShiftAmounts&) const = default;

private:
    std::array<qint16, 5> m_amounts;
};

// The amounts every Korvalen database is written with. All lie between 2 and 9 and none is 1
// or 4: no byte of 14 or more can land on CR (13) or LF (10), and neither can TAB (9).
inline constexpr ShiftAmounts ProgramShiftAmounts{3, 7, 2, 9, 5};

// Scrambles or unscrambles a whole file of CR LF lines in place. A scrambled line has its
// bytes shifted by shifts(1)..shifts(5) in turn; its length then decides how many of the
// following lines pass through unchanged (length mod 5, or 5 for a multiple of 5; an empty
// line repeats what the previous scrambled line left). Line ends stay where they are, so the
// file keeps its number of lines and every line its length.
//
// Every call starts afresh from the same position, so a file reads back the same whatever
// was scrambled before it in this run.
QByteArray scrambleFile(QByteArray content, const ShiftAmounts& shifts);
QByteArray unscrambleFile(QByteArray content, const ShiftAmounts& shifts);

// The format has no escape: a line with control characters (a file made by another program)
// may scramble to a CR LF of its own and come back as two lines. The 1-based line of the
// plain file whose scrambled form holds a CR LF, or 0 when every line comes back whole.
[[nodiscard]] int firstLineSplitByScrambling(QByteArrayView plain, QByteArrayView scrambled);

// Scrambles plain into out in one pass, as scrambleFile does, reusing out's room. Returns the
// 1-based line whose scrambled form holds a CR LF (see firstLineSplitByScrambling), or 0.
[[nodiscard]] int scrambleInto(QByteArrayView plain, QByteArray& out, const ShiftAmounts& shifts);

// The scrambled form of one file after another, as scrambleInto makes it, made again only from
// where a file differs from the one before: each file's first bytes that are those of the file
// before scramble to what they did then, up to the last line that begins among them.
class ScrambledFile {
public:
    // Where a scrambling stands at the start of a line: what it needs to go on from there.
    struct Point {
        qsizetype at = 0;
        int line = 1;
        int passThrough = 0;
        qsizetype groupPos = 0; // where the last scrambled line left its group, less one
    };

    // unchangedBefore: how many of plain's first bytes are those of the file scrambled last
    // (0 when none are, or when that is not known). Returns as scrambleInto.
    [[nodiscard]] int scramble(QByteArrayView plain, qsizetype unchangedBefore,
                               const ShiftAmounts& shifts);
    const QByteArray& bytes() const { return m_bytes; }
    // Where the bytes of the last file begin to be made again (0: all were); before that they
    // are those of the file before it.
    qsizetype madeFrom() const { return m_madeFrom; }
    // Counts the files scrambled.
    quint64 generation() const { return m_generation; }

private:
    QByteArray m_bytes;
    std::vector<Point> m_points;          // one a stretch, in the order of the file
    std::optional<ShiftAmounts> m_shifts; // of the last file, when it scrambled whole
    qsizetype m_madeFrom = 0;
    quint64 m_generation = 0;
};

// The same rule one line at a time, for a file that is read line by line: each call takes the
// next line of the file (without its CR LF) and shifts it in place, or leaves it as it is when
// it is one of the lines that pass through unchanged.
class LineShifter {
public:
    enum class Direction { Scramble, Unscramble };

    LineShifter(const ShiftAmounts& shifts, Direction direction)
        : m_shifts(shifts)
        , m_direction(direction) {}

    void nextLine(char* line, qsizetype length);

private:
    ShiftAmounts m_shifts;
    Direction m_direction;
    qint16 m_groupPosition = 0;
    int m_passThrough = 0;
};

} // namespace store
