// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntrySearch.h"
#include "toolkit/BorderlessDialog.h"

#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;

namespace model {
class EntryDatabase;
class WordForms;
} // namespace model

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

namespace search {

// The search in the descriptions: each keystroke in the field lists every entry whose headword
// or description holds all the typed words as word beginnings (as model::EntrySearch finds
// them: letter case ignored, a letter typed without marks standing for it with any), the
// headwords that begin with them first, each with a piece of its description, the matching
// words in bold; below the list, how many there are. Up and Down in the field step through the
// hits. Enter, OK or a double click chooses a hit: entryChosen tells which, then the dialog
// closes; Esc or Anuluj closes it and chooses nothing. Each opening starts with an empty field
// and an empty list.
//
// The hits follow the entries: a change of the database while the dialog is open (made by
// another copy of the program, which the program looks for on the disk every second while the
// dialog is open) searches again, the chosen hit kept where it is still there.
class SearchDialog : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    // forms: the words' dictionary forms, which the search matches too.
    SearchDialog(model::EntryDatabase& model, const model::WordForms& forms);
    ~SearchDialog() override;

    // What the list says when no entry holds the typed words, and while the descriptions are
    // first indexed.
    static const QString NoHit;
    static const QString Indexing;
    // The most characters of descriptions indexed at once when the dialog first opens; more
    // are indexed on other threads.
    static constexpr qsizetype IndexedAtOnce = qsizetype(1) << 21;
    // The same with the dictionary of word forms, whose look-ups make indexing slower.
    static constexpr qsizetype IndexedAtOnceWithForms = IndexedAtOnce / 8;
    // What the label below the list says for this many hits of a query with words.
    static QString hitCountText(int hits);

    // Once open: the query typed into the field, and its hits listed.
    void lookFor(const QString& query);

signals:
    // The user chose the entry in this slot of the database's order, with this headword,
    // found by this query.
    void entryChosen(int slot, const QString& headword, const QString& query);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Hits;

    void searchTyped();
    void chooseClickedHit(const QModelIndex& index);
    void chooseCurrentHit();
    void cancel();
    void entriesChanged();
    void search(int keepSlot, const QString& keepHeadword);
    void followTheEntries();
    void indexBuilt();
    void choose(int row);

    model::EntryDatabase& m_model;
    const model::WordForms& m_forms;
    model::EntrySearch m_search;
    bool m_indexStale = true;
    bool m_indexing = false; // the first index is being made into m_built
    std::unique_ptr<model::EntrySearch> m_built;
    std::thread m_indexer;
    Hits* m_hits;

    QLabel* m_prompt;
    QLineEdit* m_queryField;
    QListView* m_hitList;
    QLabel* m_hitCount;
    toolkit::LabelButton* m_okButton;
    toolkit::LabelButton* m_cancelButton;
    toolkit::Outline* m_outline;
};

} // namespace search
