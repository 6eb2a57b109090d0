// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QLineEdit;
class QListView;

namespace toolkit {

// An edit field above a list that is always open. The list shows the rows of an item model
// that the owner gives it (their Qt::DisplayRole, in the model's own order); the box keeps
// no items of its own and never changes the model.
//
// chosen() is raised when the user chooses an item and when the selected index is set from
// code; rows the model inserts, removes or resets raise nothing. edited() is raised while the
// user types. Typing moves the list to the row the matcher finds for the text, without
// choosing it (with no matcher, or when it finds none, the list stays where it is). Down, in
// the edit field or in the list, then chooses the row found and Up the one before it; once a
// row is chosen they step from it.
//
// The current row stays current when the model inserts or removes other rows. When the model
// removes the current row, or resets, no row is current (no neighbour is made current in its
// place); the edit field keeps its text.
//
// What typing found stays found through the model's changes: it follows its row when other
// rows are inserted or removed, and after a reset it is the row of the same text again. It is
// dropped only when its own row goes (or no row holds its text after a reset).
//
// The list shows whole rows only: it scrolls by rows, its height is rounded down to whole
// rows of the box's height under the edit field (the strip left below it is empty), and it
// has no horizontal scroll bar; a text wider than the list ends in an ellipsis. Rows inserted
// or removed above the rows shown leave the same rows shown.
class SimpleComboBox : public QWidget {
    Q_OBJECT

public:
    // The row of the items whose text begins with the typed text, -1 when none does.
    using Matcher = std::function<int(const QAbstractItemModel& items, const QString& typed)>;

    explicit SimpleComboBox(QWidget* parent = nullptr);

    // The rows shown; not owned, and it must outlive the box or be replaced first.
    void setModel(QAbstractItemModel* items);
    QAbstractItemModel* model() const { return m_items; }
    void setMatcher(Matcher matcher);

    int rowCount() const;
    // The text of the row; empty for an index outside the list.
    QString rowText(int index) const;
    // What the model holds for the row under the role; nothing for an index outside the list.
    QVariant rowData(int index, int role) const;
    // The selected index, -1 when none. Setting it refuses (returns false) an index past
    // the last item; a valid index selects the item and raises chosen().
    int chosenRow() const;
    bool chooseRow(int index);

    QString text() const;
    void setText(const QString& text);

    // The row typing the text finds, -1 when none does.
    int findTyped(const QString& text) const;

    QLineEdit* editField() const { return m_edit; }
    QListView* listBox() const { return m_list; }

signals:
    void chosen();
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRows();
    int firstShownRow() const;
    void showFromRow(int row);
    void setCurrentRow(int row);
    void userChoseRow(int row);
    void userTyped(const QString& text);
    // Down or Up in the edit field or in a list with no current item; true when answered.
    bool stepFromFound(int key);

    // The model's changes, before and after the view has taken them in.
    void rowsToCome();
    void rowsCame(int first, int last);
    void rowsToGo(int first, int last);
    void rowsWent(int first, int last);
    void resetToCome();
    void resetDone();

    QLineEdit* m_edit;
    QListView* m_list;
    QPointer<QAbstractItemModel> m_items;
    Matcher m_matcher;
    bool m_changingFromCode = false;
    bool m_modelChanging = false; // between the model's "about to" signal and its end
    int m_topBeforeChange = -1;
    // What the last typing found, until the user chooses or the text is set from code. A
    // persistent index follows its row through insertions and removals; a reset invalidates
    // it, so the found row's text is kept across one.
    QPersistentModelIndex m_found;
    QString m_foundBeforeReset;
    int foundRow() const;
};

} // namespace toolkit
