// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/WordLookUp.h"

#include "model/EntrySearch.h"
#include "model/HeadwordList.h"
#include "model/WordForms.h"

namespace main_window {

WordLookUp::WordLookUp(const model::HeadwordList& headwords, const model::WordForms& forms)
    : m_headwords(headwords)
    , m_forms(forms) {}

std::optional<QString> WordLookUp::wordAt(const QString& text, int position) {
    for (const model::WordSpan& word : model::EntrySearch::words(text)) {
        if (word.start <= position && position <= word.end()) {
            return text.mid(word.start, word.length);
        }
    }
    return std::nullopt;
}

int WordLookUp::rowOf(const QString& word) const {
    const QStringList forms = m_forms.stems(word);
    int formRow = -1;
    for (int row = 0; row < m_headwords.rowCount(); ++row) {
        const QString headword = m_headwords.index(row).data().toString();
        if (headword.compare(word, Qt::CaseInsensitive) == 0) {
            return row;
        }
        if (formRow < 0 && forms.contains(headword.toLower())) {
            formRow = row;
        }
    }
    return formRow;
}

} // namespace main_window
