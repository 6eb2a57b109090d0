// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QObject>

class QLabel;

namespace model {
class EntryDatabase;
struct DatabaseChange;
} // namespace model

namespace toolkit {
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

class EntryViewer;

// What each change of the database does to the main window: the current item, what was typed
// above the list, the description, the entry count and the line under the description that
// says what an undo or a redo did. The list's rows follow the model by themselves (its list
// model is made before this follows, so it has followed each change when this runs).
class ChangeFollower : public QObject {
public:
    ChangeFollower(const model::EntryDatabase& model, toolkit::SimpleComboBox& list,
                   EntryViewer& viewer, QLabel& entryCount, QLabel& takenBackLine, QObject* parent);

    // Goes through every kind of change.
    void follow(const model::DatabaseChange& change);

private:
    void entryAdded();
    void entryRemoved();
    void reloaded();
    void refreshed();
    void entryCorrected(int slot, const QString& oldHeadword, const QString& newHeadword);
    void undone(int slot);
    void showCount();
    // The line under the description that says what an undo or a redo did and how to take it
    // back; any other change of this copy empties it.
    void tellTakenBack(const model::DatabaseChange& change);

    const model::EntryDatabase& m_model;
    toolkit::SimpleComboBox& m_list;
    EntryViewer& m_viewer;
    QLabel& m_entryCount;
    QLabel& m_takenBackLine;
};

} // namespace main_window
