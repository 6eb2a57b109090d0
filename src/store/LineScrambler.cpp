// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/LineScrambler.h"

#include "store/LineFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KORVALEN_SCRAMBLE_SSE2 1
#endif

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
qint16 shiftLine(char* line, qsizetype length, qint16 groupPosition, const ShiftAmounts& shifts,
                 Direction direction) {
    for (qsizetype i = 1; i <= length; i += 5) {
        for (groupPosition = 1; groupPosition <= 5; ++groupPosition) {
            const qsizetype n = i + groupPosition - 1;
            if (n > length) {
                return groupPosition;
            }
            line[n - 1] = char(shift(uchar(line[n - 1]), shifts(groupPosition), direction));
        }
    }
    return groupPosition;
}

QByteArray transform(QByteArray content, const ShiftAmounts& shifts, Direction direction) {
    char* data = content.data();
    const qsizetype size = content.size();
    const QByteArrayView view(content);
    LineShifter shifter(shifts, direction);
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = findLineEnd(view, start);
        shifter.nextLine(data + start, end - start);
        start = end + 2;
    }
    return content;
}

// The shift amounts of a scrambled line, byte by byte: every line starts its groups anew, so
// byte i takes shifts(i mod 5 + 1). As long as the longest line, and a chunk more.
class LineAmounts {
public:
    explicit LineAmounts(const ShiftAmounts& shifts) {
        for (int g = 0; g < 5; ++g) {
            m_amounts[g] = uchar(shifts(g + 1));
        }
        // The five repeated, in ever longer copies of what is there.
        for (qsizetype done = 5; done < qsizetype(sizeof m_amounts); done *= 2) {
            std::memcpy(m_amounts + done, m_amounts,
                        size_t(std::min(done, qsizetype(sizeof m_amounts) - done)));
        }
    }
    static constexpr qsizetype Longest = 32768;
    const uchar* data() const { return m_amounts; }

private:
    uchar m_amounts[Longest + 16];
};

// Scrambles the L bytes of one line from in to out (the same shift as shiftLine's).
void scrambleLine(const char* in, char* out, qsizetype L, const uchar* amounts) {
    qsizetype i = 0;
#ifdef KORVALEN_SCRAMBLE_SSE2
    // v + k wraps by 255: where the byte sum carries past 255, one more.
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= L; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + i));
        const __m128i sum = _mm_add_epi8(v, k);
        // All ones where the sum did not carry (sum >= v), which takes the one back.
        const __m128i noCarry = _mm_cmpeq_epi8(_mm_max_epu8(sum, v), sum);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi8(_mm_add_epi8(sum, one), noCarry));
    }
#endif
    for (; i < L; ++i) {
        out[i] = char(shift(uchar(in[i]), qint16(amounts[i]), Direction::Scramble));
    }
}

} // namespace

void LineShifter::nextLine(char* line, qsizetype length) {
    if (m_passThrough > 0) {
        --m_passThrough;
        return;
    }
    m_groupPosition = shiftLine(line, length, m_groupPosition, m_shifts, m_direction);
    m_passThrough = m_groupPosition - 1;
}

QByteArray scrambleFile(QByteArray content, const ShiftAmounts& shifts) {
    return transform(std::move(content), shifts, Direction::Scramble);
}

QByteArray unscrambleFile(QByteArray content, const ShiftAmounts& shifts) {
    return transform(std::move(content), shifts, Direction::Unscramble);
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

namespace store {

namespace {

using ScrambleState = ScrambledFile::Point;

constexpr qsizetype PointStretch = qsizetype(1) << 14;

// Scrambles plain into to from the line state stands at on; note, when given, is told where the
// scrambling stands at the start of a line once every stretch of the file.
int scrambleFrom(QByteArrayView plain, char* to, ScrambleState state, const ShiftAmounts& shifts,
                 const std::function<void(const ScrambleState&)>& note) {
    const auto amounts = std::make_unique<LineAmounts>(shifts);
    const qsizetype size = plain.size();
    const char* in = plain.data();
    int splitAt = 0;
    int line = state.line;
    int passThrough = state.passThrough;
    qsizetype groupPos = state.groupPos;
    qsizetype nextPoint = (state.at / PointStretch + 1) * PointStretch;
    for (qsizetype start = state.at; start < size; ++line) {
        if (note && start >= nextPoint) {
            note(ScrambleState{start, line, passThrough, groupPos});
            nextPoint = (start / PointStretch + 1) * PointStretch;
        }
        const qsizetype end = findLineEnd(plain, start);
        const qsizetype L = end - start;
        const qsizetype next = std::min(end + 2, size);
        if (passThrough > 0) {
            std::memcpy(to + start, in + start, size_t(next - start));
            --passThrough;
            start = end + 2;
            continue;
        }
        if (L <= LineAmounts::Longest) {
            scrambleLine(in + start, to + start, L, amounts->data());
            std::memcpy(to + end, in + end, size_t(next - end));
        } else {
            // Longer than any text the tables hold: shifted the slow way.
            std::memcpy(to + start, in + start, size_t(next - start));
            LineShifter shifter(shifts, LineShifter::Direction::Scramble);
            shifter.nextLine(to + start, L);
        }
        if (L > 0) {
            groupPos = L % 5 == 0 ? 5 : L % 5;
        }
        // An empty line repeats what the previous scrambled line left.
        passThrough = int(groupPos);
        if (splitAt == 0 && L > 0 && findLineEnd(QByteArrayView(to + start, L), 0) != L) {
            splitAt = line;
        }
        start = end + 2;
    }
    return splitAt;
}

} // namespace

int scrambleInto(QByteArrayView plain, QByteArray& out, const ShiftAmounts& shifts) {
    out.resize(plain.size());
    return scrambleFrom(plain, out.data(), {}, shifts, {});
}

int ScrambledFile::scramble(QByteArrayView plain, qsizetype unchangedBefore,
                            const ShiftAmounts& shifts) {
    // The last point that stands at or before the first changed byte: the line it starts
    // begins among the unchanged bytes, and so does every line before it. A line that begins
    // there but reaches a changed byte is made again from its start.
    ScrambleState from;
    if (m_shifts == shifts && unchangedBefore > 0) {
        auto after = std::upper_bound(m_points.begin(), m_points.end(), unchangedBefore,
                                      [](qsizetype at, const Point& p) { return at < p.at; });
        m_points.erase(after, m_points.end());
        if (!m_points.empty()) {
            from = m_points.back();
        }
    } else {
        m_points.clear();
    }
    m_shifts.reset(); // known again once this file scrambles whole
    ++m_generation;
    m_madeFrom = from.at;
    m_bytes.resize(plain.size());
    const int split = scrambleFrom(plain, m_bytes.data(), from, shifts,
                                   [this](const Point& at) { m_points.push_back(at); });
    if (split == 0) {
        m_shifts = shifts;
    }
    return split;
}

} // namespace store
