// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/EntryViewer.h"

#include "model/EntryDatabase.h"
#include "model/EntrySearch.h"
#include "model/HeadwordList.h"
#include "toolkit/SimpleComboBox.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace main_window {

namespace {

// Behind the words a search found in the description, under black letters.
const QColor FoundBackground(0xFF, 0xD7, 0x00);

} // namespace

EntryViewer::EntryViewer(const model::EntryDatabase& model, const model::HeadwordList& headwords,
                         const model::WordForms& forms, toolkit::SimpleComboBox& list,
                         QPlainTextEdit& descriptionBox, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_headwords(headwords)
    , m_forms(forms)
    , m_list(list)
    , m_descriptionBox(descriptionBox)
    , m_lookUp(headwords, forms)
    , m_history(model) {
    m_descriptionBox.installEventFilter(this);
    m_descriptionBox.viewport()->installEventFilter(this);
}

void EntryViewer::setHistoryItems(QAction* back, QAction* forward, QWidget& form) {
    m_backItem = back;
    m_forwardItem = forward;
    form.installEventFilter(this);
    for (QWidget* control : form.findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
    showHistoryState();
}

void EntryViewer::showChosenDescription() {
    const QVariant description =
        m_list.rowData(m_list.chosenRow(), model::HeadwordList::DescriptionRole);
    if (description.isValid()) {
        showDescription(description.toString());
        noteRowShown();
    }
}

void EntryViewer::showDescription(const QString& description) {
    m_descriptionBox.setExtraSelections({});
    m_descriptionBox.setPlainText(description);
}

void EntryViewer::chooseEntry(int slot) {
    const int row = m_headwords.rowOfSlot(slot);
    if (row >= 0) {
        m_list.chooseRow(row);
    }
}

void EntryViewer::showFound(int slot, const QString& query) {
    // The history notes the entry itself, not the row's first entry on the way to it.
    const bool stepping = m_steppingThroughHistory;
    m_steppingThroughHistory = true;
    chooseEntry(slot);
    m_steppingThroughHistory = stepping;
    const std::optional<model::SlotEntry> entry = m_model.entryAt(slot);
    if (!entry || m_headwords.rowOfSlot(slot) < 0) {
        return;
    }
    noteShown(model::Entry{entry->headword, entry->description});
    if (m_descriptionBox.toPlainText() != entry->description) {
        showDescription(entry->description);
    }
    QTextCharFormat mark;
    mark.setBackground(FoundBackground);
    mark.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> marks;
    for (const model::WordSpan& word :
         model::EntrySearch::matchingWords(entry->description, query, &m_forms)) {
        QTextCursor cursor(m_descriptionBox.document());
        cursor.setPosition(int(word.start));
        cursor.setPosition(int(word.end()), QTextCursor::KeepAnchor);
        marks.append({cursor, mark});
    }
    m_descriptionBox.setExtraSelections(marks);
    // The first word found in the middle of the box, where there is text enough around it.
    QTextCursor first(m_descriptionBox.document());
    first.setPosition(marks.isEmpty() ? 0 : marks.first().cursor.selectionStart());
    m_descriptionBox.setTextCursor(first);
    m_descriptionBox.centerCursor();
}

bool EntryViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_backItem &&
        m_descriptionBox.window()->isEnabled()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            (button == Qt::BackButton ? m_backItem : m_forwardItem)->trigger();
            return true;
        }
    }
    // A double click on a word of the description, or Enter in it, looks the word up; the
    // text is not selected, as the box only shows it. The kind first: the viewport also hears
    // the events of the box's own destruction, when the box is no longer a QPlainTextEdit to
    // ask for its viewport.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_descriptionBox.viewport()) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton) {
            lookUpAt(m_descriptionBox.cursorForPosition(click->position().toPoint()).position());
            return true;
        }
    }
    if (watched == &m_descriptionBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            lookUpAt(m_descriptionBox.textCursor().position())) {
            return true;
        }
    }
    return false;
}

// Without a headword or a form of one the search is asked for, the word typed.
bool EntryViewer::lookUpAt(int position) {
    const std::optional<QString> word =
        WordLookUp::wordAt(m_descriptionBox.toPlainText(), position);
    if (!word) {
        return false;
    }
    const int row = m_lookUp.rowOf(*word);
    if (row >= 0) {
        m_list.chooseRow(row);
    } else {
        emit lookUpMissed(*word);
    }
    return true;
}

void EntryViewer::noteShown(const model::Entry& entry) {
    if (!m_steppingThroughHistory && m_history.note(entry)) {
        showHistoryState();
    }
}

void EntryViewer::noteRowShown() {
    const int row = m_list.chosenRow();
    if (row < 0) {
        return;
    }
    noteShown(model::Entry{m_list.rowText(row),
                           m_list.rowData(row, model::HeadwordList::DescriptionRole).toString()});
}

void EntryViewer::stepThroughHistory(int direction) {
    if (const int slot = m_history.step(direction); slot > 0) {
        m_steppingThroughHistory = true;
        showFound(slot, QString());
        m_steppingThroughHistory = false;
    }
    showHistoryState();
}

void EntryViewer::showHistoryState() {
    if (m_backItem) {
        m_backItem->setEnabled(m_history.canStep(-1));
        m_forwardItem->setEnabled(m_history.canStep(+1));
    }
}

void EntryViewer::goBack() {
    stepThroughHistory(-1);
}

void EntryViewer::goForward() {
    stepThroughHistory(+1);
}

} // namespace main_window
