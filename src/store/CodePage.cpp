// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/CodePage.h"

#include <array>

namespace store {
namespace {

// Windows-1250, byte by byte. The five bytes the code page leaves undefined (81, 83, 88, 90,
// 98) stand for the C1 control characters of the same number, so that every byte of a file
// reads back as itself.
constexpr std::array<char16_t, 256> ToUnicode = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, // 00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F, // 08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, // 10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, // 78
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Byte for every UTF-16 code unit; 0 means "none" for everything but U+0000.
using FromUnicodeMap = std::array<uchar, 0x10000>;

// Built by writing each byte number at the place of its character: byte 0xA5 stands for U+0104, so
// map[0x0104] becomes 0xA5. The zero fill leaves 0 wherever the table has no character. The
// reverse works because no character stands twice in the table; of two equal entries the later
// byte would win.
constexpr FromUnicodeMap reverseOf(const std::array<char16_t, 256>& toUnicode) {
    FromUnicodeMap map{};
    for (int b = 0; b < 256; ++b) {
        map[toUnicode[b]] = uchar(b);
    }
    return map;
}

// Worked out at compile time, so it is ready before any code runs, for 64 KiB of constant data.
constexpr FromUnicodeMap FromUnicode = reverseOf(ToUnicode);

// Takes a whole code point, not a UTF-16 unit. The range test has to come before the lookup, since
// the map ends at 0xFFFF.
std::optional<uchar> byteFor(char32_t c) {
    if (c > 0xFFFF) {
        return std::nullopt;
    }
    const uchar b = FromUnicode[c];
    // U+0000 has the byte 0 as well, so only c can tell a real zero from "none".
    if (b == 0 && c != 0) {
        return std::nullopt;
    }
    return b;
}

// Calls visit with each code point and its 1-based position until visit returns false. A surrogate
// pair counts as one character: a letter, an emoji outside the BMP and another letter are four
// units but get positions 1, 2 and 3. A surrogate without its partner is passed on as it is.
template <typename Visit> bool forEachCodePoint(QStringView text, Visit visit) {
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            // The low half is used up here; otherwise the loop would visit it again as a character
            // of its own.
            ++i;
        }
        if (!visit(c, ++position)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Works unit by unit, as each storable character is one UTF-16 unit and one byte. What out held
// before stays in front. After a failure out keeps its enlarged size, with the bytes from the
// failing character on never written.
bool appendCodePage(QByteArray& out, QStringView text) {
    const auto& map = FromUnicode;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    // Taken after the resize, which may move the buffer.
    char* dst = out.data() + start;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const uchar b = map[c];
        if (b == 0 && c != 0) {
            return false; // also every surrogate: nothing outside the BMP has a byte
        }
        *dst++ = char(b);
    }
    return true;
}

// Converts into a buffer of its own, so a half-filled result is dropped on failure.
std::optional<QByteArray> toCodePage(QStringView text) {
    QByteArray out;
    if (!appendCodePage(out, text)) {
        return std::nullopt;
    }
    return out;
}

QString fromCodePage(QByteArrayView bytes) {
    const auto& map = ToUnicode;
    // Every byte gives exactly one UTF-16 unit, so the loop fills the whole uninitialized string.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    // char may be signed; the cast to uchar keeps bytes from 0x80 up from becoming negative
    // indexes.
    for (const char b : bytes) {
        *dst++ = QChar(map[uchar(b)]);
    }
    return out;
}

std::optional<TextProblem> findUnstorable(QStringView text) {
    std::optional<TextProblem> found;
    forEachCodePoint(text, [&](char32_t c, qsizetype position) {
        // These characters do have bytes in the table, so the test by byteFor below would let them
        // pass.
        if (c < 0x20 && c != U'\t') {
            found = TextProblem{TextProblem::Kind::ControlCharacter, c, position};
        } else if (c == U'\u02D9') {
            // This one has a byte too, 0xFF, and needs its own test for the same reason.
            found = TextProblem{TextProblem::Kind::DotAbove, c, position};
        } else if (!byteFor(c)) {
            // Asks whether there is a byte, not whether it is nonzero.
            found = TextProblem{TextProblem::Kind::OutsideCodePage, c, position};
        }
        // Stops the walk at the first problem, so a later one cannot replace it.
        return !found;
    });
    return found;
}

} // namespace store
