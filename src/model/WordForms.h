// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace model {

// The dictionary forms of Polish words, from a Hunspell dictionary (pl_PL.aff and pl_PL.dic):
// "Polsce" is a form of "polska", "Krakowie" of "kraków", "Wiśle" of "wisła". Without the
// dictionary (or in a build without Hunspell) no word has forms, and the search and the
// look-up go by word beginnings alone.
//
// The dictionary is read on first use. Every call may come from any thread.
class WordForms {
public:
    // No dictionary: no word has forms.
    WordForms();
    // The first folder of these that holds pl_PL.aff and pl_PL.dic.
    explicit WordForms(const QStringList& folders);
    ~WordForms();
    WordForms(const WordForms&) = delete;
    WordForms& operator=(const WordForms&) = delete;

    // Where the dictionary is looked for: beside the program (the Windows downloads carry it
    // in slowniki), then the system's Hunspell folder.
    static QStringList standardFolders(const QString& programFolder);

    // Whether this build reads Hunspell dictionaries at all (the Linux and Windows builds do).
    static bool builtWithHunspell();
    // Whether a dictionary was found (reads it when it has not been read yet).
    bool available() const;
    // The dictionary forms of a word, in lower case, the word's own among them when the
    // dictionary holds it; none for a word the dictionary does not know. A word written in
    // lower case is tried with a capital too ("polsce" is a form of "polska").
    QStringList stems(const QString& word) const;

private:
    class Dictionary;
    void open() const;
    QStringList stemmed(const QString& word) const;

    QString m_folder; // empty: none
    mutable std::once_flag m_opened;
    mutable std::mutex m_lock; // Hunspell is not made for several threads at once
    mutable std::unique_ptr<Dictionary> m_dictionary;
    // The forms of the words looked up so far, up to MaxKnown words.
    mutable QHash<QString, QStringList> m_known;
    static constexpr qsizetype MaxKnown = 200000;
};

} // namespace model
