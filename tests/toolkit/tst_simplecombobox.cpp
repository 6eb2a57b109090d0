// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/SimpleComboBox.h"

#include "model/HeadwordMatcher.h"
#include "model/PolishOrder.h"
#include "toolkit/Look.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <algorithm>

using toolkit::SimpleComboBox;

namespace {

QStringList items(const SimpleComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.rowCount(); ++i) {
        texts.append(box.rowText(i));
    }
    return texts;
}

// Types the text key by key. QTest::keyClicks takes Latin-1 only, so other letters go as
// keys that carry their text, the way a Polish keyboard layout delivers them.
void typeInto(QWidget* widget, const QString& text) {
    for (const QChar letter : text) {
        if (letter.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(letter));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
        }
    }
}

// Inserts the text where the Polish order puts it, after the texts that do not sort later.
void insertSorted(QStringListModel& items, const QString& text) {
    const model::PolishOrder order;
    const QStringList texts = items.stringList();
    int row = 0;
    while (row < texts.size() && order.key(texts[row]).compare(order.key(text)) <= 0) {
        ++row;
    }
    items.insertRows(row, 1);
    items.setData(items.index(row), text);
}

// A box over a model of a few texts, sorted the Polish way, with the program's matcher, and a
// spy on each signal.
struct Fixture {
    QStringListModel items;
    SimpleComboBox box;
    QSignalSpy clicks{&box, &SimpleComboBox::chosen};
    QSignalSpy changes{&box, &SimpleComboBox::edited};

    explicit Fixture(const QStringList& texts = {QStringLiteral("kot"), QStringLiteral("mysz"),
                                                 QStringLiteral("pies"), QStringLiteral("sowa")}) {
        items.setStringList(model::PolishOrder().sorted(texts));
        box.setModel(&items);
        box.setMatcher(model::findTyped);
    }

    QListView* list() const { return box.listBox(); }
    QRect rowRect(int row) const { return list()->visualRect(items.index(row)); }
};

// "Hasło 000", "Hasło 001", ...: more than any list shows at once.
QStringList numbered(int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        texts.append(QStringLiteral("Hasło %1").arg(i, 3, 10, QLatin1Char('0')));
    }
    return texts;
}

// A box as the main window has it: white on black, the list framed, shown at the given size.
struct ShownBox {
    QStringListModel items;
    SimpleComboBox box;

    ShownBox(const QStringList& texts, QSize size)
        : items(model::PolishOrder().sorted(texts)) {
        toolkit::blackAndWhite(box.editField());
        toolkit::blackAndWhite(box.listBox());
        toolkit::frameField(box.editField());
        box.listBox()->setFrameShape(QFrame::Box);
        box.setModel(&items);
        box.resize(size);
        box.show();
    }

    QListView* list() const { return box.listBox(); }
    QRect rowRect(int row) const { return list()->visualRect(items.index(row)); }
    int rowHeight() const { return rowRect(0).height(); }
    int firstShown() const { return list()->indexAt(QPoint(1, 1)).row(); }
    int lastShown() const {
        return list()->indexAt(QPoint(1, list()->viewport()->height() - 1)).row();
    }

    // What the box shows of the row, cut to the box.
    QImage rowPixels(int row) {
        const QRect inList = rowRect(row);
        const QRect inBox(list()->viewport()->mapTo(&box, inList.topLeft()), inList.size());
        return box.grab().toImage().copy(inBox & box.rect());
    }
};

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 128) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestSimpleComboBox : public QObject {
    Q_OBJECT

private slots:
    void settingTheIndexChoosesAndClicks();
    void refusedIndexChangesNothing_data();
    void refusedIndexChangesNothing();
    void modelChangesRaiseNoClick();
    void insertingKeepsTheCurrentItem();
    void removingKeepsTheCurrentItemUnlessItGoes_data();
    void removingKeepsTheCurrentItemUnlessItGoes();

    void mouseClickOnTheListClicks();
    void arrowKeysInTheListClick();
    void typingChangesWithoutChoosing_data();
    void typingChangesWithoutChoosing();
    void typingFindsAnItem_data();
    void typingFindsAnItem();
    void downAndUpGoOnFromTheItemFound_data();
    void downAndUpGoOnFromTheItemFound();
    void keyboardFocusOnTheListChoosesNothing_data();
    void keyboardFocusOnTheListChoosesNothing();
    void whatTypingFoundOutlastsOtherChanges_data();
    void whatTypingFoundOutlastsOtherChanges();

    void theListShowsWholeRowsOnly_data();
    void theListShowsWholeRowsOnly();
    void itemsAddedOrRemovedAboveLeaveTheRowsShown_data();
    void itemsAddedOrRemovedAboveLeaveTheRowsShown();
};

void TestSimpleComboBox::settingTheIndexChoosesAndClicks() {
    Fixture f;
    for (int i : {2, 0, 3, 3}) {
        const auto before = f.clicks.count();
        QVERIFY(f.box.chooseRow(i));
        QCOMPARE(f.clicks.count(), before + 1);
        QCOMPARE(f.box.chosenRow(), i);
        QCOMPARE(f.box.text(), f.box.rowText(i));
    }
    QCOMPARE(f.changes.count(), 0);
}

void TestSimpleComboBox::refusedIndexChangesNothing_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("index");

    const QStringList four = {QStringLiteral("kot"), QStringLiteral("mysz"), QStringLiteral("pies"),
                              QStringLiteral("sowa")};
    QTest::newRow("empty list") << QStringList() << -1 << 0;
    QTest::newRow("one past the last") << four << 1 << 4;
    QTest::newRow("far past the last") << four << 2 << 100;
    QTest::newRow("below -1") << four << 3 << -2;
    QTest::newRow("past the last, nothing chosen") << four << -1 << 4;
}

void TestSimpleComboBox::refusedIndexChangesNothing() {
    QFETCH(QStringList, texts);
    QFETCH(int, chosen);
    QFETCH(int, index);

    Fixture f(texts);
    if (chosen >= 0) {
        QVERIFY(f.box.chooseRow(chosen));
    }
    const auto clicksBefore = f.clicks.count();
    const QString textBefore = f.box.text();

    QVERIFY(!f.box.chooseRow(index));
    QCOMPARE(f.clicks.count(), clicksBefore);
    QCOMPARE(f.box.chosenRow(), chosen);
    QCOMPARE(f.box.text(), textBefore);
}

void TestSimpleComboBox::modelChangesRaiseNoClick() {
    Fixture f;
    QVERIFY(f.box.chooseRow(1));
    f.clicks.clear();

    insertSorted(f.items, QStringLiteral("ala"));
    insertSorted(f.items, QStringLiteral("zebra"));
    f.items.removeRows(0, 1);
    f.items.removeRows(f.items.rowCount() - 1, 1);
    f.items.removeRows(f.box.chosenRow(), 1); // the current row itself
    QVERIFY(f.box.chooseRow(2));
    f.clicks.clear();
    f.items.setStringList({QStringLiteral("bocian"), QStringLiteral("wilk")});

    QCOMPARE(f.clicks.count(), 0);
    QCOMPARE(f.changes.count(), 0);
    QCOMPARE(f.box.rowCount(), 2);
    QCOMPARE(f.box.chosenRow(), -1);
    QCOMPARE(f.box.text(), QStringLiteral("sowa")); // the edit field keeps its text
    f.items.setStringList({});
    QCOMPARE(f.box.rowCount(), 0);
    QCOMPARE(f.clicks.count(), 0);
}

void TestSimpleComboBox::insertingKeepsTheCurrentItem() {
    Fixture f;
    QVERIFY(f.box.chooseRow(2)); // "pies"
    f.clicks.clear();

    insertSorted(f.items, QStringLiteral("ala"));   // before it
    insertSorted(f.items, QStringLiteral("żuraw")); // after it
    insertSorted(f.items, QStringLiteral("bocian"));
    insertSorted(f.items, QStringLiteral("pies"));

    QCOMPARE(f.box.rowText(f.box.chosenRow()), QStringLiteral("pies"));
    QCOMPARE(f.box.chosenRow(), 4); // ala, bocian, kot, mysz, pies, pies, sowa, żuraw
    QCOMPARE(f.box.text(), QStringLiteral("pies"));
    QCOMPARE(f.clicks.count(), 0);
}

void TestSimpleComboBox::removingKeepsTheCurrentItemUnlessItGoes_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("current"); // empty: no current item
    QTest::newRow("the current item") << 1 << 1 << 1 << QString();
    QTest::newRow("the current item among others") << 2 << 1 << 3 << QString();
    QTest::newRow("the last item while current") << 3 << 3 << 1 << QString();
    QTest::newRow("the first item while current") << 0 << 0 << 1 << QString();
    QTest::newRow("an item before it") << 2 << 0 << 1 << "pies";
    QTest::newRow("an item after it") << 0 << 3 << 1 << "kot";
    QTest::newRow("all the items before it") << 3 << 0 << 3 << "sowa";
}

// A removed current item leaves no current item behind it: no neighbour is made current.
void TestSimpleComboBox::removingKeepsTheCurrentItemUnlessItGoes() {
    QFETCH(int, chosen);
    QFETCH(int, removed);
    QFETCH(int, count);
    QFETCH(QString, current);

    Fixture f;
    QVERIFY(f.box.chooseRow(chosen));
    f.clicks.clear();
    const QString chosenText = f.box.text();
    const QStringList gone = f.items.stringList().mid(removed, count);

    f.items.removeRows(removed, count);

    QCOMPARE(f.box.rowCount(), 4 - count);
    for (const QString& text : gone) {
        QVERIFY(!items(f.box).contains(text));
    }
    QCOMPARE(f.box.rowText(f.box.chosenRow()), current);
    QCOMPARE(f.box.chosenRow() >= 0, !current.isEmpty());
    QCOMPARE(f.box.text(), chosenText);
    QCOMPARE(f.clicks.count(), 0);
    QCOMPARE(f.list()->selectionModel()->selectedIndexes().size(), current.isEmpty() ? 0 : 1);
}

void TestSimpleComboBox::mouseClickOnTheListClicks() {
    Fixture f;
    f.box.resize(200, 300);
    f.box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.box));
    for (int row : {2, 0}) {
        const auto before = f.clicks.count();
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.rowRect(row).center());
        QCOMPARE(f.clicks.count(), before + 1);
        QCOMPARE(f.box.chosenRow(), row);
        QCOMPARE(f.box.text(), f.box.rowText(row));
    }
    QCOMPARE(f.changes.count(), 0);
}

void TestSimpleComboBox::arrowKeysInTheListClick() {
    Fixture f;
    f.box.resize(200, 300);
    f.box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.box));
    QVERIFY(f.box.chooseRow(1));
    f.clicks.clear();
    QListView* list = f.box.listBox();

    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f.clicks.count(), 1);
    QCOMPARE(f.box.chosenRow(), 2);
    QCOMPARE(f.box.text(), QStringLiteral("pies"));

    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(f.clicks.count(), 3);
    QCOMPARE(f.box.chosenRow(), 0);
    QCOMPARE(f.box.text(), QStringLiteral("kot"));
}

void TestSimpleComboBox::typingChangesWithoutChoosing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosenBefore");

    QTest::newRow("an item's whole text") << "kot" << -1;
    QTest::newRow("an item's whole text after a choice") << "mysz" << 2;
    QTest::newRow("a prefix") << "p" << -1;
    QTest::newRow("no match after a choice") << "xyz" << 0;
    QTest::newRow("Polish letters") << QStringLiteral("żółw") << 1;
}

void TestSimpleComboBox::typingChangesWithoutChoosing() {
    QFETCH(QString, typed);
    QFETCH(int, chosenBefore);

    Fixture f({QStringLiteral("kot"), QStringLiteral("mysz"), QStringLiteral("pies"),
               QStringLiteral("sowa"), QStringLiteral("żółw")});
    if (chosenBefore >= 0) {
        QVERIFY(f.box.chooseRow(chosenBefore));
        f.box.editField()->clear();
    }
    f.clicks.clear();

    typeInto(f.box.editField(), typed);

    QCOMPARE(f.box.text(), typed);
    QCOMPARE(f.changes.count(), typed.size());
    QCOMPARE(f.clicks.count(), 0);
    QCOMPARE(f.box.chosenRow(), -1);
}

// Headwords between fillers that sort before and after them, so that each can scroll to the
// top of a short list.
QStringList searchWords() {
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
        texts.append(QStringLiteral("1-%1").arg(i, 2, 10, QLatin1Char('0')));
        texts.append(QStringLiteral("żżż-%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    texts << QStringLiteral("kot") << QStringLiteral("Kot") << QStringLiteral("Kotlina")
          << QStringLiteral("Lodówka") << QStringLiteral("Łódź") << QStringLiteral("Łoś")
          << QStringLiteral("Zorza") << QStringLiteral("Żółw") << QStringLiteral("Żubr")
          << QStringLiteral("Cmentarz") << QStringLiteral("Ćma");
    return texts;
}

void TestSimpleComboBox::typingFindsAnItem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: nothing begins with the text

    QTest::newRow("exact") << "kot"
                           << "kot";
    QTest::newRow("exact wins over another letter case") << "Kot"
                                                         << "Kot";
    QTest::newRow("exact Polish letters") << QStringLiteral("Łoś") << QStringLiteral("Łoś");
    QTest::newRow("letter case") << "kotl"
                                 << "Kotlina";
    QTest::newRow("letter case of a Polish capital")
        << QStringLiteral("łó") << QStringLiteral("Łódź"); // "Lodówka" sorts first
    QTest::newRow("letter case wins over marks") << "cm"
                                                 << "Cmentarz";
    QTest::newRow("marks: zolw") << "zolw" << QStringLiteral("Żółw");
    QTest::newRow("marks: ZOLW") << "ZOLW" << QStringLiteral("Żółw");
    QTest::newRow("marks: lodz") << "lodz" << QStringLiteral("Łódź");
    QTest::newRow("marks: cma") << "cma" << QStringLiteral("Ćma");
    QTest::newRow("marks: zu") << "zu" << QStringLiteral("Żubr");
    QTest::newRow("plain letters first in the list order") << "zo"
                                                           << "Zorza";
    QTest::newRow("no match") << "xyz" << QString();
    QTest::newRow("longer than every item") << QStringLiteral("żółwik") << QString();
}

void TestSimpleComboBox::typingFindsAnItem() {
    QFETCH(QString, typed);
    QFETCH(QString, found);

    Fixture f(searchWords());
    f.box.resize(200, 160);
    f.box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.box));
    QListView* list = f.box.listBox();
    const int foundRow = int(items(f.box).indexOf(found));
    QVERIFY(found.isEmpty() || foundRow >= 0);

    typeInto(f.box.editField(), typed.chopped(1));
    const int topBefore = list->indexAt(QPoint(2, 2)).row();
    typeInto(f.box.editField(), typed.right(1));

    // The list shows what was found at its top (with nothing found it stays where it was),
    // and nothing is chosen.
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), found.isEmpty() ? topBefore : foundRow);
    QCOMPARE(f.box.chosenRow(), -1);
    QCOMPARE(f.clicks.count(), 0);
    QCOMPARE(f.box.text(), typed);

    // Down chooses it (with nothing found, the first item).
    QTest::keyClick(f.box.editField(), Qt::Key_Down);
    QCOMPARE(f.box.chosenRow(), found.isEmpty() ? 0 : foundRow);
    QCOMPARE(f.clicks.count(), 1);
    QCOMPARE(f.box.text(), f.box.rowText(f.box.chosenRow()));
}

void TestSimpleComboBox::downAndUpGoOnFromTheItemFound_data() {
    QTest::addColumn<bool>("inTheList"); // Tab to the list first, or keys in the edit field
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("thenDown");

    // In the list "Łoś" comes before "Łódź" (o before ó), "Zorza" after it.
    QTest::newRow("Down in the field")
        << false << int(Qt::Key_Down) << QStringLiteral("Łódź") << QStringLiteral("Zorza");
    QTest::newRow("Up in the field")
        << false << int(Qt::Key_Up) << QStringLiteral("Łoś") << QStringLiteral("Łódź");
    QTest::newRow("Down in the list")
        << true << int(Qt::Key_Down) << QStringLiteral("Łódź") << QStringLiteral("Zorza");
    QTest::newRow("Up in the list")
        << true << int(Qt::Key_Up) << QStringLiteral("Łoś") << QStringLiteral("Łódź");
}

void TestSimpleComboBox::downAndUpGoOnFromTheItemFound() {
    QFETCH(bool, inTheList);
    QFETCH(int, key);
    QFETCH(QString, chosen);
    QFETCH(QString, thenDown);

    Fixture f(searchWords());
    f.box.resize(200, 160);
    f.box.show();
    f.box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.box));
    f.box.editField()->setFocus();
    typeInto(f.box.editField(), QStringLiteral("lodz"));
    QWidget* keys = f.box.editField();
    if (inTheList) {
        QTest::keyClick(keys, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.box.listBox());
        QCOMPARE(f.box.chosenRow(), -1);
        keys = f.box.listBox();
    }
    f.clicks.clear();

    QTest::keyClick(keys, Qt::Key(key));
    QCOMPARE(f.box.rowText(f.box.chosenRow()), chosen);
    QCOMPARE(f.box.text(), chosen);
    QCOMPARE(f.clicks.count(), 1);

    // From a chosen item the keys step one item.
    QTest::keyClick(keys, Qt::Key_Down);
    QCOMPARE(f.box.rowText(f.box.chosenRow()), thenDown);
    QCOMPARE(f.clicks.count(), 2);
}

// How the model changes between the typing and Down, as another copy's change read in makes it.
enum class OutsideChange { Insert, Remove, Reset };

void TestSimpleComboBox::whatTypingFoundOutlastsOtherChanges_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("text");         // Insert, Remove: the row's text
    QTest::addColumn<QStringList>("readAnew"); // Reset: the model's texts after it
    QTest::addColumn<QString>("chosen");       // what Down then chooses

    const QString gdansk = QStringLiteral("Gdańsk");
    const QString none;
    const QStringList noTexts;
    QTest::newRow("an entry added before it")
        << int(OutsideChange::Insert) << QStringLiteral("Elbląg") << noTexts << gdansk;
    QTest::newRow("an entry added after it")
        << int(OutsideChange::Insert) << QStringLiteral("Opole") << noTexts << gdansk;
    QTest::newRow("an entry added that the text also finds")
        << int(OutsideChange::Insert) << QStringLiteral("gdańska") << noTexts << gdansk;
    QTest::newRow("another entry deleted before it")
        << int(OutsideChange::Remove) << QStringLiteral("Bydgoszcz") << noTexts << gdansk;
    QTest::newRow("another entry deleted after it")
        << int(OutsideChange::Remove) << QStringLiteral("Zakopane") << noTexts << gdansk;
    // Nothing is found any more: Down chooses as with no match, from the top.
    QTest::newRow("the entry found deleted")
        << int(OutsideChange::Remove) << gdansk << noTexts << QStringLiteral("Adam Mickiewicz");
    QTest::newRow("read anew with it")
        << int(OutsideChange::Reset) << none
        << QStringList{QStringLiteral("Adam Mickiewicz"), QStringLiteral("Bydgoszcz"),
                       QStringLiteral("Elbląg"), gdansk, QStringLiteral("Zakopane")}
        << gdansk;
    QTest::newRow("read anew without it")
        << int(OutsideChange::Reset) << none
        << QStringList{QStringLiteral("Bydgoszcz"), QStringLiteral("Zakopane")}
        << QStringLiteral("Bydgoszcz");
}

void TestSimpleComboBox::whatTypingFoundOutlastsOtherChanges() {
    QFETCH(int, change);
    QFETCH(QString, text);
    QFETCH(QStringList, readAnew);
    QFETCH(QString, chosen);

    Fixture f({QStringLiteral("Adam Mickiewicz"), QStringLiteral("Bydgoszcz"),
               QStringLiteral("Gdańsk"), QStringLiteral("Kraków"), QStringLiteral("Zakopane")});
    f.box.resize(200, 160);
    f.box.show();
    f.box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.box));
    f.box.editField()->setFocus();
    typeInto(f.box.editField(), QStringLiteral("Gdańs"));
    QCOMPARE(f.box.chosenRow(), -1);

    switch (OutsideChange(change)) {
    case OutsideChange::Insert:
        insertSorted(f.items, text);
        break;
    case OutsideChange::Remove: {
        const int row = int(f.items.stringList().indexOf(text));
        QVERIFY(row >= 0);
        f.items.removeRows(row, 1);
        break;
    }
    case OutsideChange::Reset:
        f.items.setStringList(model::PolishOrder().sorted(readAnew));
        break;
    }
    QCOMPARE(f.box.chosenRow(), -1);
    QCOMPARE(f.box.text(), QStringLiteral("Gdańs"));
    QCOMPARE(f.clicks.count(), 0);

    QTest::keyClick(f.box.editField(), Qt::Key_Down);
    QCOMPARE(f.box.rowText(f.box.chosenRow()), chosen);
    QCOMPARE(f.box.text(), chosen);
    QCOMPARE(f.clicks.count(), 1);
}

void TestSimpleComboBox::keyboardFocusOnTheListChoosesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QString>("down"); // what Down then chooses

    QTest::newRow("nothing chosen yet") << QString() << false << "kot";
    QTest::newRow("after typing") << "pi" << false << "pies";
    QTest::newRow("after typing without a match") << "xy" << false << "kot";
    QTest::newRow("after removing the chosen item") << QString() << true << "kot";
}

void TestSimpleComboBox::keyboardFocusOnTheListChoosesNothing() {
    QFETCH(QString, typed);
    QFETCH(bool, removeFirst);
    QFETCH(QString, down);

    Fixture f;
    f.box.resize(200, 300);
    f.box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.box));
    f.box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.box));
    if (removeFirst) {
        QVERIFY(f.box.chooseRow(1));
        f.items.removeRows(1, 1);
    }
    f.box.editField()->setFocus();
    typeInto(f.box.editField(), typed);
    const QString textBefore = f.box.text();
    f.clicks.clear();

    // Tab from the edit field to the list: the list only gets the focus.
    QTest::keyClick(f.box.editField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.box.listBox());
    QCOMPARE(f.clicks.count(), 0);
    QCOMPARE(f.box.chosenRow(), -1);
    QCOMPARE(f.box.text(), textBefore);

    // An arrow key is a choice: the item typing found, or else the first.
    QTest::keyClick(f.box.listBox(), Qt::Key_Down);
    QCOMPARE(f.clicks.count(), 1);
    QCOMPARE(f.box.rowText(f.box.chosenRow()), down);
    QCOMPARE(f.box.text(), down);
}

void TestSimpleComboBox::theListShowsWholeRowsOnly_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("withLong");
    QTest::addColumn<bool>("longChosen");
    for (const int height : {380, 247, 100}) {
        QTest::addRow("%d px", height) << height << false << false;
    }
    // Last, where the list takes the size of every row from (its rows are all alike).
    QTest::newRow("380 px, a 200-character item last") << 380 << true << false;
    QTest::newRow("100 px, a 200-character item last") << 100 << true << false;
    QTest::newRow("380 px, a 200-character item chosen") << 380 << true << true;
}

// The row at the list's bottom edge looks as it does one row higher up, where it is
// certainly whole; no horizontal scroll bar takes a row's place, even for an item far wider
// than the list; the box keeps its place and size, and the list fills it to within a row.
void TestSimpleComboBox::theListShowsWholeRowsOnly() {
    QFETCH(int, height);
    QFETCH(bool, withLong);
    QFETCH(bool, longChosen);
    QStringList texts = numbered(60);
    const QString longest = QStringLiteral("Żaba ") + QString(195, QLatin1Char('m'));
    if (withLong) {
        texts.append(longest);
    }
    ShownBox shown(texts, QSize(273, height));
    QVERIFY(QTest::qWaitForWindowExposed(&shown.box));
    if (longChosen) {
        QVERIFY(shown.box.chooseRow(60));
        QCOMPARE(shown.box.rowText(60), longest);
    }
    shown.list()->scrollToTop();
    const int row = shown.rowHeight();
    QVERIFY(row > 0);

    QCOMPARE(shown.box.size(), QSize(273, height));
    QVERIFY(!shown.list()->horizontalScrollBar()->isVisible());
    QCOMPARE(shown.list()->viewport()->height() % row, 0);
    const int listBottom = shown.list()->geometry().bottom() + 1;
    QVERIFY2(listBottom <= height && height - listBottom < row,
             qPrintable(QStringLiteral("list ends at %1 of %2").arg(listBottom).arg(height)));

    const int last = shown.lastShown();
    QVERIFY(last > shown.firstShown());
    const QImage atTheEdge = shown.rowPixels(last);
    QVERIFY(hasInk(atTheEdge));
    shown.list()->verticalScrollBar()->setValue(shown.list()->verticalScrollBar()->value() + 1);
    QCOMPARE(shown.lastShown(), last + 1);
    QCOMPARE(shown.rowPixels(last), atTheEdge);
}

void TestSimpleComboBox::itemsAddedOrRemovedAboveLeaveTheRowsShown_data() {
    QTest::addColumn<int>("firstShown"); // -1: scrolled to the end
    QTest::addColumn<QString>("added");  // or, when empty, the row removed
    QTest::addColumn<int>("removed");
    QTest::newRow("added first") << 20 << QStringLiteral("Aaa") << -1;
    QTest::newRow("added just above the rows shown") << 20 << QStringLiteral("Hasło 019a") << -1;
    QTest::newRow("added first, scrolled to the top") << 0 << QStringLiteral("Aaa") << -1;
    QTest::newRow("added first, scrolled to the end") << -1 << QStringLiteral("Aaa") << -1;
    QTest::newRow("added below the rows shown") << 20 << QStringLiteral("Żaba") << -1;
    QTest::newRow("removed above") << 20 << QString() << 3;
    QTest::newRow("removed above, scrolled to the end") << -1 << QString() << 0;
}

void TestSimpleComboBox::itemsAddedOrRemovedAboveLeaveTheRowsShown() {
    QFETCH(int, firstShown);
    QFETCH(QString, added);
    QFETCH(int, removed);
    ShownBox shown(numbered(60), QSize(273, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&shown.box));
    QScrollBar* bar = shown.list()->verticalScrollBar();
    if (firstShown < 0) {
        shown.list()->scrollToBottom();
    } else {
        bar->setValue(firstShown);
    }
    const QString firstBefore = shown.box.rowText(shown.firstShown());
    const QString lastBefore = shown.box.rowText(shown.lastShown());
    const QImage before = shown.list()->viewport()->grab().toImage();
    QVERIFY(hasInk(before));

    if (added.isEmpty()) {
        shown.items.removeRows(removed, 1);
    } else {
        insertSorted(shown.items, added);
    }
    QCoreApplication::processEvents(); // the list lays its rows out anew

    const QImage after = shown.list()->viewport()->grab().toImage();
    QCOMPARE(shown.box.rowText(shown.firstShown()), firstBefore);
    QCOMPARE(shown.box.rowText(shown.lastShown()), lastBefore);
    QVERIFY(after == before);
}

QTEST_MAIN(TestSimpleComboBox)
#include "tst_simplecombobox.moc"
