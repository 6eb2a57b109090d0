// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>
#include <QStringList>

#include <utility>

#ifdef Q_OS_WIN
#include <QByteArray>
#else
#include <QCollator>
#include <QCollatorSortKey>
#endif

namespace model {

// The order in which the program lists names: the Polish alphabet (ą after a, ł after l, ż
// last), letter case only breaking ties, whatever the system's locale. Every text keeps its
// exact characters; texts that sort as equal keep the order they came in.
class PolishOrder {
public:
    // A text's place in the order, to compare many times over without collating again.
    class Key {
    public:
        // Below, at or above 0 as this key's text sorts before, with or after the other's.
        int compare(const Key& other) const;

    private:
        friend class PolishOrder;
#ifdef Q_OS_WIN
        explicit Key(QByteArray bytes)
            : m_bytes(std::move(bytes)) {}
        QByteArray m_bytes; // the system's sort key, compared byte by byte
#else
        explicit Key(QCollatorSortKey key)
            : m_key(std::move(key)) {}
        QCollatorSortKey m_key;
#endif
    };

    PolishOrder();

    Key key(const QString& text) const;
    QStringList sorted(const QStringList& texts) const;

private:
#ifndef Q_OS_WIN
    QCollator m_collator;
#endif
};

} // namespace model
