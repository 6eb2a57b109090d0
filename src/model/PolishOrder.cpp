// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/PolishOrder.h"

#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstring>
#endif

namespace model {

#ifdef Q_OS_WIN

// Windows collates with its own tables, as CompareStringEx does. The key is asked for here
// rather than from QCollator, whose Windows sort keys carry bytes that were never written.
namespace {
const wchar_t* const PolishLocale = L"pl-PL";
}

PolishOrder::PolishOrder() = default;

PolishOrder::Key PolishOrder::key(const QString& text) const {
    const auto* chars = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    const int size =
        LCMapStringEx(PolishLocale, LCMAP_SORTKEY, chars, length, nullptr, 0, nullptr, nullptr, 0);
    QByteArray bytes(size, '\0');
    if (size > 0) {
        LCMapStringEx(PolishLocale, LCMAP_SORTKEY, chars, length,
                      reinterpret_cast<wchar_t*>(bytes.data()), size, nullptr, nullptr, 0);
    }
    return Key(std::move(bytes));
}

int PolishOrder::Key::compare(const Key& other) const {
    const size_t common = size_t(std::min(m_bytes.size(), other.m_bytes.size()));
    if (const int order = std::memcmp(m_bytes.constData(), other.m_bytes.constData(), common)) {
        return order;
    }
    return m_bytes.size() < other.m_bytes.size() ? -1 : m_bytes.size() > other.m_bytes.size();
}

#else

PolishOrder::PolishOrder()
    : m_collator(QLocale(QLocale::Polish, QLocale::Poland)) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

PolishOrder::Key PolishOrder::key(const QString& text) const {
    return Key(m_collator.sortKey(text));
}

int PolishOrder::Key::compare(const Key& other) const {
    return m_key.compare(other.m_key);
}

#endif

QStringList PolishOrder::sorted(const QStringList& texts) const {
    std::vector<std::pair<Key, qsizetype>> keys;
    keys.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        keys.emplace_back(key(texts[i]), i);
    }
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
