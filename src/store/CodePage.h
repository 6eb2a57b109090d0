// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace store {

// Every file of the program is single-byte text in Windows-1250, the Polish ANSI code page.

// Converts text whose every character exists in the code page (see findUnstorable);
// returns nothing when a character has no byte there.
[[nodiscard]] std::optional<QByteArray> toCodePage(QStringView text);
QString fromCodePage(QByteArrayView bytes);
// Appends the bytes of text to out; false, and out then of no use, when a character has none.
[[nodiscard]] bool appendCodePage(QByteArray& out, QStringView text);

// Why a text cannot go into the database file unchanged.
struct TextProblem {
    enum class Kind {
        OutsideCodePage,  // no byte for it in Windows-1250
        DotAbove,         // "˙" is byte 255, which the file format turns into 0
        ControlCharacter, // invisible, and some would break the line structure
    };
    Kind kind;
    char32_t character;
    qsizetype position; // 1-based, counted in characters
};

// The first character that the database file cannot carry, or nothing when the text is fine.
// TAB is allowed: no shift amount moves it onto CR or LF.
[[nodiscard]] std::optional<TextProblem> findUnstorable(QStringView text);

} // namespace store
