// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <optional>

namespace model {
class HeadwordList;
class WordForms;
} // namespace model

namespace main_window {

// Looking up a word of the description (a double click on it, or Enter in it).
class WordLookUp {
public:
    WordLookUp(const model::HeadwordList& headwords, const model::WordForms& forms);

    // The word at a place of the text, the place at its start, in it or just after it.
    static std::optional<QString> wordAt(const QString& text, int position);
    // The row of the list whose headword is the word, letter case aside, else the first in
    // the list's order whose headword is one of the word's dictionary forms; -1 when neither.
    int rowOf(const QString& word) const;

private:
    const model::HeadwordList& m_headwords;
    const model::WordForms& m_forms;
};

} // namespace main_window
