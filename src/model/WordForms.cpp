// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/WordForms.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#ifdef KORVALEN_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace model {
namespace {

#ifdef KORVALEN_HUNSPELL
const QString AffixFile = QStringLiteral("pl_PL.aff");
const QString WordFile = QStringLiteral("pl_PL.dic");

// ISO 8859-2, in which the Polish dictionary is written, from 0xA0 on (below it is ASCII and
// the C1 controls, as in Latin-1).
constexpr std::array<char16_t, 96> Latin2 = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The word in ISO 8859-2; false when a character of it has no place there.
bool toLatin2(const QString& word, std::string& out) {
    out.clear();
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u < 0xA0) {
            out += char(u);
            continue;
        }
        const auto* at = std::find(Latin2.begin(), Latin2.end(), u);
        if (at == Latin2.end()) {
            return false;
        }
        out += char(0xA0 + (at - Latin2.begin()));
    }
    return true;
}

QString fromLatin2(const std::string& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += QChar(u < 0xA0 ? char16_t(u) : Latin2[u - 0xA0]);
    }
    return out;
}

// The file's name as Hunspell opens it (fopen, in the system's 8-bit code page on Windows). A
// Windows path with a letter that code page lacks (a user folder named in another script) is
// given by its short name, which is ASCII, where the volume keeps short names.
std::string hunspellPath(const QString& path) {
#ifdef Q_OS_WIN
    const QByteArray local = path.toLocal8Bit();
    if (QString::fromLocal8Bit(local) != path) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring shortName(size, L'\0');
            const DWORD written = GetShortPathNameW(wide.c_str(), shortName.data(), size);
            if (written > 0 && written < size) {
                shortName.resize(written);
                return QString::fromStdWString(shortName).toLocal8Bit().toStdString();
            }
        }
    }
    return local.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
#endif

} // namespace

#ifdef KORVALEN_HUNSPELL
class WordForms::Dictionary {
public:
    Dictionary(const QString& folder)
        : m_hunspell(hunspellPath(folder + QLatin1Char('/') + AffixFile).c_str(),
                     hunspellPath(folder + QLatin1Char('/') + WordFile).c_str())
        , m_utf8(m_hunspell.get_dict_encoding() == "UTF-8") {}

    QStringList stems(const QString& word) {
        std::string bytes;
        if (m_utf8) {
            bytes = word.toStdString();
        } else if (!toLatin2(word, bytes)) {
            return {};
        }
        QStringList out;
        for (const std::string& stem : m_hunspell.stem(bytes)) {
            const QString text = m_utf8 ? QString::fromStdString(stem) : fromLatin2(stem);
            const QString lower = text.toLower();
            if (!out.contains(lower)) {
                out.append(lower);
            }
        }
        return out;
    }

private:
    Hunspell m_hunspell;
    bool m_utf8;
};
#else
class WordForms::Dictionary {
public:
    explicit Dictionary(const QString&) {}
    QStringList stems(const QString&) { return {}; }
};
#endif

WordForms::WordForms() = default;

WordForms::WordForms(const QStringList& folders) {
#ifdef KORVALEN_HUNSPELL
    for (const QString& folder : folders) {
        if (QFileInfo(folder + QLatin1Char('/') + AffixFile).isFile() &&
            QFileInfo(folder + QLatin1Char('/') + WordFile).isFile()) {
            m_folder = folder;
            return;
        }
    }
    if (!folders.isEmpty()) {
        qDebug("No Polish dictionary in %s: the search goes by word beginnings only",
               qPrintable(folders.join(QLatin1String(", "))));
    }
#else
    Q_UNUSED(folders);
#endif
}

WordForms::~WordForms() = default;

bool WordForms::builtWithHunspell() {
#ifdef KORVALEN_HUNSPELL
    return true;
#else
    return false;
#endif
}

QStringList WordForms::standardFolders(const QString& programFolder) {
#ifdef Q_OS_WIN
    return {programFolder + QStringLiteral("/slowniki")};
#else
    return {programFolder + QStringLiteral("/slowniki"), QStringLiteral("/usr/share/hunspell")};
#endif
}

void WordForms::open() const {
    std::call_once(m_opened, [this] {
        if (!m_folder.isEmpty()) {
            m_dictionary = std::make_unique<Dictionary>(m_folder);
        }
    });
}

bool WordForms::available() const {
    open();
    return m_dictionary != nullptr;
}

QStringList WordForms::stemmed(const QString& word) const {
    QStringList found = m_dictionary->stems(word);
    if (found.isEmpty() && !word.isEmpty() && word.at(0).isLower()) {
        found = m_dictionary->stems(word.at(0).toUpper() + word.mid(1));
    }
    return found;
}

QStringList WordForms::stems(const QString& word) const {
    open();
    if (!m_dictionary || word.isEmpty()) {
        return {};
    }
    const std::lock_guard<std::mutex> held(m_lock);
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd()) {
        return *known;
    }
    const QStringList found = stemmed(word);
    if (m_known.size() >= MaxKnown) {
        m_known.clear(); // a database of countless distinct words: looked up again as needed
    }
    m_known.insert(word, found);
    return found;
}

} // namespace model
