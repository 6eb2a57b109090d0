// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/ChangeFollower.h"

#include "main_window/ChangeWording.h"
#include "main_window/EntryViewer.h"
#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/SimpleComboBox.h"

#include <QAccessible>
#include <QLabel>

namespace main_window {

ChangeFollower::ChangeFollower(const model::EntryDatabase& model, toolkit::SimpleComboBox& list,
                               EntryViewer& viewer, QLabel& entryCount, QLabel& takenBackLine,
                               QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_list(list)
    , m_viewer(viewer)
    , m_entryCount(entryCount)
    , m_takenBackLine(takenBackLine) {}

void ChangeFollower::follow(const model::DatabaseChange& change) {
    switch (change.kind) {
    case model::DatabaseChange::Kind::Loaded:
        reloaded();
        break;
    case model::DatabaseChange::Kind::Refreshed:
        // Another copy's change says nothing of this copy's undo.
        refreshed();
        return;
    case model::DatabaseChange::Kind::Added:
        entryAdded();
        break;
    case model::DatabaseChange::Kind::Deleted:
        entryRemoved();
        break;
    case model::DatabaseChange::Kind::Corrected:
        entryCorrected(change.slot, change.oldHeadword, change.headword);
        break;
    case model::DatabaseChange::Kind::Imported:
        // The database is read back at once, which Loaded tells.
        break;
    case model::DatabaseChange::Kind::Undone:
        undone(change.slot);
        break;
    case model::DatabaseChange::Kind::Redone:
        if (change.change && change.change->kind == model::Change::Kind::Delete) {
            entryRemoved(); // as the deletion itself
        } else {
            undone(change.slot);
        }
        break;
    }
    tellTakenBack(change);
    m_viewer.showHistoryState();
}

void ChangeFollower::entryAdded() {
    // The new row takes its place in the order; the current item and the description stay.
    showCount();
}

void ChangeFollower::entryRemoved() {
    // The deletion asked about the current item, and no other item is made current after
    // it. The description box keeps its text.
    m_list.chooseRow(-1);
    showCount();
}

void ChangeFollower::reloaded() {
    // Read anew in full: nothing is chosen, typed or shown.
    m_list.setText(QString());
    m_viewer.showDescription(QString());
    showCount();
}

void ChangeFollower::refreshed() {
    // Another copy's change read in: the chosen headword stays chosen when it is still
    // there, its description shown anew, and what was typed above the list stays.
    const int row = m_list.chosenRow();
    if (row >= 0) {
        const QString typed = m_list.text();
        m_list.chooseRow(row);
        m_list.setText(typed);
    }
    showCount();
    m_viewer.showHistoryState(); // an entry of the history may have gone with the change
}

void ChangeFollower::entryCorrected(int slot, const QString& oldHeadword,
                                    const QString& newHeadword) {
    // The entry corrected is the current item: it stays chosen, under its new headword at its
    // place in the order, with its new description shown. What was typed above stays, but
    // for the old headword itself, which gives way to the new one.
    const QString typed = m_list.text();
    m_viewer.chooseEntry(slot);
    m_list.setText(typed == oldHeadword ? newHeadword : typed);
    showCount();
}

void ChangeFollower::undone(int slot) {
    // What the undo brought back or put back is chosen and shown; after the undo of an add or
    // an import the choice stays where it still can.
    if (slot > 0) {
        m_viewer.chooseEntry(slot);
        showCount();
    } else {
        refreshed(); // which shows the count too
    }
}

void ChangeFollower::showCount() {
    m_entryCount.setText(model::entryCountText(m_model.count()));
}

void ChangeFollower::tellTakenBack(const model::DatabaseChange& change) {
    const QString text = ChangeWording::takenBack(change);
    // Cut to the line's width, the whole sentence kept for the pointer and screen readers.
    m_takenBackLine.setText(
        m_takenBackLine.fontMetrics().elidedText(text, Qt::ElideMiddle, m_takenBackLine.width()));
    m_takenBackLine.setToolTip(text);
    m_takenBackLine.setAccessibleDescription(text);
    // A screen reader hears of it as it comes.
    QAccessibleEvent told(&m_takenBackLine, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

} // namespace main_window
