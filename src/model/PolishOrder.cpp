// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/PolishOrder.h"

#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace model {

// Orders texts by Polish collation: the constructor fixes the collator's locale and case rule, and
// sorted() compares ready-made sort keys, so each text is collated once.
PolishOrder::PolishOrder()
    : m_collator(QLocale(QLocale::Polish, QLocale::Poland)) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

QStringList PolishOrder::sorted(const QStringList& texts) const {
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        keys.emplace_back(key(texts[i]), i);
    }
    // Each key travels with its text's index, which fetches the untouched text afterwards; equal
    // keys stay in index order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList out;
    out.reserve(texts.size());
    for (const auto& k : keys) {
        out.append(texts[k.second]);
    }
    return out;
}

} // namespace model
