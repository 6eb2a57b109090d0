// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "main_window/EntryHistory.h"
#include "main_window/WordLookUp.h"

#include <QObject>

class QAction;
class QPlainTextEdit;

namespace model {
class EntryDatabase;
class HeadwordList;
class WordForms;
struct Entry;
} // namespace model

namespace toolkit {
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

// The reading in the main window: the description of the row chosen in the headword list, an
// entry found by the search with the words found marked, the history of the entries shown
// (Wstecz and Dalej), and the look-up of a word of the description, by a double click on it
// or Enter in it.
class EntryViewer : public QObject {
    Q_OBJECT

public:
    EntryViewer(const model::EntryDatabase& model, const model::HeadwordList& headwords,
                const model::WordForms& forms, toolkit::SimpleComboBox& list,
                QPlainTextEdit& descriptionBox, QObject* parent);

    // The menu items that step through the history, on only while there is somewhere to go;
    // the mouse's back and forward buttons press them anywhere on the form, while the window
    // is enabled.
    void setHistoryItems(QAction* back, QAction* forward, QWidget& form);

    // The chosen row's description (that of the first entry with exactly its headword),
    // noted in the history; with no row chosen the text stays as it was.
    void showChosenDescription();
    // A description shown anew, without the marks of a search.
    void showDescription(const QString& description);
    // Makes the row of the entry in this slot of the database the list's current item, which
    // shows its description as a click does.
    void chooseEntry(int slot);
    // Chooses the entry as chooseEntry does and shows its own description (for a headword
    // shared with an earlier entry, not the one the row shows), the words the query matches
    // marked and the first of them scrolled into view. The marks stay until another
    // description is shown.
    void showFound(int slot, const QString& query);

    void goBack();
    void goForward();
    // The history items on or off, as the database now stands.
    void showHistoryState();

signals:
    // A word looked up is no headword and no form of one.
    void lookUpMissed(const QString& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The word at a place of the description looked up; false when there is none there.
    bool lookUpAt(int position);
    void noteShown(const model::Entry& entry);
    void noteRowShown();
    void stepThroughHistory(int direction);

    const model::EntryDatabase& m_model;
    const model::HeadwordList& m_headwords;
    const model::WordForms& m_forms;
    toolkit::SimpleComboBox& m_list;
    QPlainTextEdit& m_descriptionBox;
    WordLookUp m_lookUp;
    EntryHistory m_history;
    // While an entry of the history or of a search is shown, the history notes it itself,
    // not the row's first entry on the way to it.
    bool m_steppingThroughHistory = false;
    QAction* m_backItem = nullptr;
    QAction* m_forwardItem = nullptr;
};

} // namespace main_window
