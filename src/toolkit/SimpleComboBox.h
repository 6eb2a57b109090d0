// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QCollator>
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace toolkit {

// An edit field above a list that is always open. The list keeps its items sorted the
// Polish way (ą after a, ł after l, ż last; letter case only breaks ties), whatever the
// system's locale, and keeps every item's exact text.
//
// Click is raised when the user chooses an item and when the selected index is set from
// code; adding, removing or clearing items raises nothing. Change is raised while the user
// types. Typing moves the list to the first item that begins with the text, without
// choosing it: one that begins with it exactly, else one that does ignoring letter case,
// else one that does ignoring letter case and the Polish letters' marks ("zolw" finds
// "Żółw", "lodz" finds "Łódź"). Down, in the edit field or in the list, then chooses the item
// found and Up the one before it; once an item is chosen they step from it.
//
// The list shows whole rows only: it scrolls by rows, its height is rounded down to whole
// rows of the box's height under the edit field (the strip left below it is empty), and it
// has no horizontal scroll bar; a text wider than the list ends in an ellipsis. An item added
// or removed above the rows shown leaves the same items shown.
class SimpleComboBox : public QWidget {
    Q_OBJECT

public:
    explicit SimpleComboBox(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    void AddItems(const QStringList& texts); // many at once, same order as one by one
    void RemoveItem(int index);
    void Clear(); // the items and the edit field

    int ListCount() const;
    QString List(int index) const;
    // The selected index, -1 when none. Setting it refuses (returns false) an index past
    // the last item; a valid index selects the item and raises Click.
    int ListIndex() const;
    bool setListIndex(int index);

    QString text() const;
    void setText(const QString& text);

    // The item that begins with the text as typing finds it, -1 when none does.
    int findTyped(const QString& text) const;

    QLineEdit* editField() const { return m_edit; }
    QListWidget* listBox() const { return m_list; }

signals:
    void Click();
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRows();
    int firstShownRow() const;
    void showFromRow(int row);
    int sortedPosition(const QString& text) const;
    void userChoseRow(int row);
    void userTyped(const QString& text);
    // Down or Up in the edit field or in a list with no current item; true when answered.
    bool stepFromFound(int key);

    QLineEdit* m_edit;
    QListWidget* m_list;
    QCollator m_collator;
    bool m_changingFromCode = false;
    int m_found = -1; // what the last typing found, until the items or the choice change
};

} // namespace toolkit
