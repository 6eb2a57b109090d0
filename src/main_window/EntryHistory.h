// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"

#include <QList>

namespace main_window {

// The history of the entries shown, which Widok → Wstecz and Dalej walk: each entry shown is
// noted after the one shown before it (what was ahead of that is dropped), and a step goes to
// the nearest entry in that direction that the database still holds.
class EntryHistory {
public:
    explicit EntryHistory(const model::EntryDatabase& model);

    // How many entries shown it keeps; the oldest go first.
    static constexpr int Length = 1000;

    // Notes the entry as the one shown now, unless it already is; true when it was noted.
    bool note(const model::Entry& entry);
    // The slot of the nearest entry still there in the direction (-1 back, +1 forward), which
    // becomes the one shown now; 0 when there is none.
    int step(int direction);
    // Whether a step in the direction would find an entry.
    bool canStep(int direction) const;

private:
    // The slot of the entry of the history, 0 when the database no longer holds it.
    int slotOf(int at, const QList<model::Entry>& entries) const;

    const model::EntryDatabase& m_model;
    QList<model::Entry> m_shown; // oldest first
    int m_at = -1;               // the entry of the history shown now
};

} // namespace main_window
