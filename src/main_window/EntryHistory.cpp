// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/EntryHistory.h"

namespace main_window {

EntryHistory::EntryHistory(const model::EntryDatabase& model)
    : m_model(model) {}

bool EntryHistory::note(const model::Entry& entry) {
    if (m_at >= 0 && m_at < m_shown.size() && m_shown[m_at] == entry) {
        return false;
    }
    m_shown.resize(m_at + 1);
    m_shown.append(entry);
    if (m_shown.size() > Length) {
        m_shown.removeFirst();
    }
    m_at = int(m_shown.size()) - 1;
    return true;
}

int EntryHistory::slotOf(int at, const QList<model::Entry>& entries) const {
    const model::Entry& wanted = m_shown[at];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].headword == wanted.headword &&
            entries[i].description == wanted.description) {
            return int(i) + 1;
        }
    }
    return 0;
}

int EntryHistory::step(int direction) {
    const QList<model::Entry> entries = m_model.entries(); // once, not for each place tried
    for (int at = m_at + direction; at >= 0 && at < m_shown.size(); at += direction) {
        const int slot = slotOf(at, entries);
        if (slot > 0) {
            m_at = at;
            return slot;
        }
    }
    return 0;
}

bool EntryHistory::canStep(int direction) const {
    const QList<model::Entry> entries = m_model.entries(); // once, not for each place tried
    for (int at = m_at + direction; at >= 0 && at < m_shown.size(); at += direction) {
        if (slotOf(at, entries) > 0) {
            return true;
        }
    }
    return false;
}

} // namespace main_window
