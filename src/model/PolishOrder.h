// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

namespace model {

// The order in which the program lists names: the Polish alphabet (ą after a, ł after l, ż
// last), letter case only breaking ties, whatever the system's locale. Every text keeps its
// exact characters; texts that sort as equal keep the order they came in.
class PolishOrder {
public:
    PolishOrder();

    QCollatorSortKey key(const QString& text) const { return m_collator.sortKey(text); }
    QStringList sorted(const QStringList& texts) const;

private:
    QCollator m_collator;
};

} // namespace model
