// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"

#include <QList>
#include <QSignalSpy>

// The changes a spy on EntryDatabase::changed caught, in order.
inline QList<model::DatabaseChange> changesOf(const QSignalSpy& spy) {
    QList<model::DatabaseChange> out;
    for (const QList<QVariant>& arguments : spy) {
        out.append(qvariant_cast<model::DatabaseChange>(arguments.at(0)));
    }
    return out;
}

inline QList<model::DatabaseChange::Kind> kindsOf(const QSignalSpy& spy) {
    QList<model::DatabaseChange::Kind> out;
    for (const model::DatabaseChange& change : changesOf(spy)) {
        out.append(change.kind);
    }
    return out;
}
