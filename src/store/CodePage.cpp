// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/CodePage.h"

#include <QStringDecoder>

#include <array>
#include <memory>

namespace store {
namespace {

struct CodePageTables {
    std::array<char16_t, 256> toUnicode{};
    // Byte for every UTF-16 code unit; 0 means "none" for everything but U+0000.
    std::array<uchar, 0x10000> fromUnicode{};
};

// Built once from Qt's converter; afterwards conversion is a table lookup.
const CodePageTables& tables() {
    static const auto built = [] {
        auto t = std::make_unique<CodePageTables>();
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b) {
            all[b] = char(b);
        }
        QStringDecoder decoder("windows-1250");
        const QString decoded = decoder.decode(all);
        Q_ASSERT(decoded.size() == 256);
        for (int b = 0; b < 256; ++b) {
            t->toUnicode[b] = decoded.at(b).unicode();
            t->fromUnicode[decoded.at(b).unicode()] = uchar(b);
        }
        return t;
    }();
    return *built;
}

std::optional<uchar> byteFor(char32_t c) {
    if (c > 0xFFFF) {
        return std::nullopt;
    }
    const uchar b = tables().fromUnicode[c];
    if (b == 0 && c != 0) {
        return std::nullopt;
    }
    return b;
}

template <typename Visit> bool forEachCodePoint(QStringView text, Visit visit) {
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (!visit(c, ++position)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool appendCodePage(QByteArray& out, QStringView text) {
    const auto& map = tables().fromUnicode;
    const qsizetype start = out.size();
    out.resize(start + text.size());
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

std::optional<QByteArray> toCodePage(QStringView text) {
    QByteArray out;
    if (!appendCodePage(out, text)) {
        return std::nullopt;
    }
    return out;
}

QString fromCodePage(QByteArrayView bytes) {
    const auto& map = tables().toUnicode;
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char b : bytes) {
        *dst++ = QChar(map[uchar(b)]);
    }
    return out;
}

std::optional<TextProblem> findUnstorable(QStringView text) {
    std::optional<TextProblem> found;
    forEachCodePoint(text, [&](char32_t c, qsizetype position) {
        if (c < 0x20 && c != U'\t') {
            found = TextProblem{TextProblem::Kind::ControlCharacter, c, position};
        } else if (c == U'\u02D9') {
            found = TextProblem{TextProblem::Kind::DotAbove, c, position};
        } else if (!byteFor(c)) {
            found = TextProblem{TextProblem::Kind::OutsideCodePage, c, position};
        }
        return !found;
    });
    return found;
}

QString describe(const TextProblem& problem) {
    const QString code =
        QStringLiteral("U+%1").arg(uint(problem.character), 4, 16, QLatin1Char('0')).toUpper();
    switch (problem.kind) {
    case TextProblem::Kind::ControlCharacter:
        return QStringLiteral("Tekst zawiera niewidoczny znak sterujący (kod %1) na pozycji %2. "
                              "Takiego znaku nie można zapisać w bazie haseł.")
            .arg(uint(problem.character))
            .arg(problem.position);
    case TextProblem::Kind::DotAbove:
        return QStringLiteral("Znaku „˙” (pozycja %1) nie można zapisać w bazie haseł: "
                              "plik bazy zamieniłby go na znak pusty.")
            .arg(problem.position);
    case TextProblem::Kind::OutsideCodePage:
        break;
    }
    const QString shown = QString::fromUcs4(&problem.character, 1);
    return QStringLiteral("Znaku „%1” (%2, pozycja %3) nie można zapisać w bazie haseł: "
                          "nie należy do polskiego zestawu znaków Windows-1250.")
        .arg(shown, code)
        .arg(problem.position);
}

} // namespace store
