// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "search/SearchDialog.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

namespace {

const QString Dash = QStringLiteral(" — ");

const QList<QPair<QString, QString>> Entries = {
    {"Wawel", "Wzgórze nad Wisłą, na nim zamek i katedra."},
    {"Gród", "Osada obronna pod Wzgórzem Zamkowym."},
    {"Łódź", "Miasto włókniarzy; ŁÓDKA to co innego."},
    {"Zamość", "Miasto idealne, zbudowane dla Jana Zamoyskiego w 1580 roku."},
    {"<b>Znacznik</b>", "Opis z <i>HTML</i> & \"cudzysłowem\"."},
    {"Gród", "Drugi gród o tej samej nazwie."},
    {"Morskie Oko", "Jezioro w górach."},
    {"Upał", "Gorąca pora roku."},
    {"Wisła", "Najdłuższa rzeka."},
};

// Many lines long in the main window, the word "zakończenie" at its very end.
QString longDescription() {
    QString text;
    for (int i = 1; text.size() < 12000; ++i) {
        text += QStringLiteral("Zwykłe zdanie numer %1. ").arg(i);
    }
    return text + QStringLiteral("Na samym końcu stoi zakończenie.");
}

QStringList rows(const QListView* list) {
    QStringList out;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        out << model->index(row, 0).data().toString();
    }
    return out;
}

// What the mouse sends for a double click on a row: a click, then the second press.
void doubleClick(QListView* list, int row) {
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString headwordOf(const QString& row) {
    return row.section(Dash, 0, 0);
}

// What the search must find, worked out the long way: every query word begins a word of the
// headword or the description, both lower case and without marks.
QString plainLetters(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        out += c == QChar(0x0141) || c == QChar(0x0142) ? QChar(u'l') : c.toLower();
    }
    return out;
}

QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.normalized(QString::NormalizationForm_C)
        .toLower()
        .split(separators, Qt::SkipEmptyParts);
}

// A typed word begins a word when each of its letters is that letter, or, typed without
// marks, is the letter without them.
bool begins(const QString& word, const QString& typed) {
    if (word.size() < typed.size()) {
        return false;
    }
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QString letter = typed.mid(i, 1);
        const QString plain = plainLetters(letter);
        const QString there = word.mid(i, 1);
        if (there != letter && (plain != letter || plainLetters(there) != plain)) {
            return false;
        }
    }
    return true;
}

QStringList expectedHeadwords(const QList<QPair<QString, QString>>& entries, const QString& query) {
    const QStringList asked = wordsOf(query);
    QStringList found;
    if (asked.isEmpty()) {
        return found;
    }
    for (const auto& entry : entries) {
        const QStringList words = wordsOf(entry.first + QLatin1Char(' ') + entry.second);
        const bool all = std::all_of(asked.begin(), asked.end(), [&](const QString& q) {
            return std::any_of(words.begin(), words.end(),
                               [&](const QString& w) { return begins(w, q); });
        });
        if (all) {
            found << entry.first;
        }
    }
    return found;
}

} // namespace

class TestSearchDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    std::unique_ptr<model::WordForms> forms;         // outlives the dialog
    std::unique_ptr<search::SearchDialog> ownDialog; // made by the test, not the program
    search::SearchDialog* dialog = nullptr;          // the dialog under test
    std::unique_ptr<QSignalSpy> chosen;

    // dictionaryFolders: where the Polish dictionary of word forms is; none by default.
    void startWith(const QList<QPair<QString, QString>>& entries,
                   const QStringList& dictionaryFolders = {}) {
        ownDialog.reset();
        dialog = nullptr;
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, {"Anna Kowal"}));
        QVERIFY(f->start());
        forms = std::make_unique<model::WordForms>(dictionaryFolders);
        ownDialog = std::make_unique<search::SearchDialog>(f->program().model(), *forms);
        dialog = ownDialog.get();
        dialog->setMainWindow(&f->mainWindow());
        dialog->setOwner(&f->mainWindow());
        chosen = std::make_unique<QSignalSpy>(dialog, &search::SearchDialog::entryChosen);
        open();
    }

    // The program's own dialog, opened as the user opens it (Ctrl+F in the main window).
    void startInTheProgram(const QList<QPair<QString, QString>>& entries) {
        ownDialog.reset();
        dialog = nullptr;
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, {"Anna Kowal"}));
        QVERIFY(f->start());
        activate(&f->mainWindow());
        QTest::keyClick(&f->mainWindow(), Qt::Key_F, Qt::ControlModifier);
        dialog = &f->program().searchDialog();
        chosen = std::make_unique<QSignalSpy>(dialog, &search::SearchDialog::entryChosen);
        QVERIFY(dialog->isVisible());
        activate(dialog);
        QVERIFY(ui::queryField(*dialog)->hasFocus());
    }

    void open() {
        dialog->open();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(!f->mainWindow().isEnabled());
        QVERIFY(ui::queryField(*dialog)->hasFocus());
    }

    // Key by key; QTest::keyClicks takes Latin-1 only, so other letters go as keys that carry
    // their text, the way a Polish keyboard layout delivers them.
    static void typeInto(QLineEdit* field, const QString& text) {
        for (const QChar letter : text) {
            if (letter.unicode() < 0x80) {
                QTest::keyClicks(field, QString(letter));
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter),
                                    Qt::NoModifier);
            }
        }
    }
    void type(const QString& text) { typeInto(ui::queryField(*dialog), text); }

    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // As the user does it: Ctrl+F in the main window, the query typed, Enter.
    void chooseInTheProgram(const QList<QPair<QString, QString>>& entries, const QString& query) {
        ownDialog.reset();
        dialog = nullptr;
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, {"Anna Kowal"}));
        QVERIFY(f->start());
        activate(&f->mainWindow());
        QTest::keyClick(&f->mainWindow(), Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& search = f->program().searchDialog();
        QVERIFY(search.isVisible());
        activate(&search);
        typeInto(ui::queryField(search), query);
        QTest::keyClick(ui::queryField(search), Qt::Key_Return);
        QVERIFY(!search.isVisible());
        QVERIFY(f->mainWindow().isEnabled());
    }

    int currentRow() const { return ui::hitList(*dialog)->currentIndex().row(); }

    void verifyClosedWith(const QList<QVariantList>& chosenSlots) {
        QCOMPARE(QList<QVariantList>(*chosen), chosenSlots);
        QVERIFY(!dialog->isVisible());
        QVERIFY(f->mainWindow().isEnabled());
        QVERIFY(f->mainWindow().isVisible());
    }

private slots:
    void cleanup() {
        ownDialog.reset();
        dialog = nullptr;
        f.reset();
    }

    void theDialogAndItsControls() {
        startWith(Entries);
        QCOMPARE(dialog->objectName(), QStringLiteral("SzukajWOpisach"));
        // What a screen reader announces.
        const QList<std::tuple<QObject*, QAccessible::Role, QString>> announced = {
            {dialog, QAccessible::Dialog, "Szukaj w opisach"},
            {ui::queryField(*dialog), QAccessible::EditableText, "Szukaj w opisach"},
            {ui::hitList(*dialog), QAccessible::List, "Znalezione hasła"},
            {ui::okButton(*dialog), QAccessible::Button, "OK"},
            {ui::cancelButton(*dialog), QAccessible::Button, "Anuluj"},
        };
        for (const auto& [control, role, name] : announced) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
            QVERIFY(iface && iface->isValid());
            QCOMPARE(iface->role(), role);
            QCOMPARE(iface->text(QAccessible::Name), name);
        }
        QVERIFY(dialog->windowTitle().isEmpty());
        // It fits inside the main window.
        QVERIFY(dialog->width() <= 794 && dialog->height() <= 556);
        for (QWidget* control : {static_cast<QWidget*>(ui::queryField(*dialog)),
                                 static_cast<QWidget*>(ui::hitList(*dialog)),
                                 static_cast<QWidget*>(ui::okButton(*dialog)),
                                 static_cast<QWidget*>(ui::cancelButton(*dialog))}) {
            QVERIFY2(dialog->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
        // An empty field lists nothing.
        QCOMPARE(rows(ui::hitList(*dialog)), QStringList{});
    }

    void eachKeystrokeSearches_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("marks left out")
            << "wzgorzem zamk" << QStringList{"Gród — Osada obronna pod Wzgórzem Zamkowym."};
        QTest::newRow("letter case and marks typed")
            << "ŁÓDKA" << QStringList{"Łódź — Miasto włókniarzy; ŁÓDKA to co innego."};
        QTest::newRow("several words, headword and description")
            << "1580 zamo"
            << QStringList{"Zamość — Miasto idealne, zbudowane dla Jana Zamoyskiego w 1580 roku."};
        QTest::newRow("word beginnings only") << "amek" << QStringList{search::SearchDialog::NoHit};
        QTest::newRow("in the main list's order")
            << "grod"
            << QStringList{"Gród — Osada obronna pod Wzgórzem Zamkowym.",
                           "Gród — Drugi gród o tej samej nazwie."};
        QTest::newRow("markup in an entry is its text")
            << "znacz" << QStringList{"<b>Znacznik</b> — Opis z <i>HTML</i> & \"cudzysłowem\"."};
        QTest::newRow("headwords that begin with the word first")
            << "wisl"
            << QStringList{"Wisła — Najdłuższa rzeka.",
                           "Wawel — Wzgórze nad Wisłą, na nim zamek i katedra."};
        QTest::newRow("a mark typed is kept")
            << "góra" << QStringList{"Morskie Oko — Jezioro w górach."};
        QTest::newRow("no mark typed matches both")
            << "gora" << QStringList{"Morskie Oko — Jezioro w górach.", "Upał — Gorąca pora roku."};
        QTest::newRow("no hit") << "wzgorzem xyz" << QStringList{search::SearchDialog::NoHit};
        QTest::newRow("separators only") << " ,;" << QStringList{};
    }
    void eachKeystrokeSearches() {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        startWith(Entries);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            type(typed.mid(i, 1));
            const QString sofar = typed.left(i + 1);
            QStringList expected = expectedHeadwords(Entries, sofar);
            QStringList headwords;
            for (const QString& row : rows(ui::hitList(*dialog))) {
                headwords << headwordOf(row);
            }
            // The count below the list, for a query with words.
            QCOMPARE(ui::hitCount(*dialog)->text(),
                     wordsOf(sofar).isEmpty()
                         ? QString()
                         : search::SearchDialog::hitCountText(int(expected.size())));
            if (expected.isEmpty() && !wordsOf(sofar).isEmpty()) {
                expected << search::SearchDialog::NoHit;
            }
            headwords.sort();
            expected.sort();
            QCOMPARE(headwords, expected);
        }
        QCOMPARE(rows(ui::hitList(*dialog)), listed);
        QListView* list = ui::hitList(*dialog);
        if (listed == QStringList{search::SearchDialog::NoHit}) {
            // The row only says so: it cannot be chosen.
            QCOMPARE(list->model()->flags(list->model()->index(0, 0)), Qt::NoItemFlags);
            QCOMPARE(currentRow(), -1);
        } else if (!listed.isEmpty()) {
            QCOMPARE(currentRow(), 0);
        }
    }

    void theMatchesAreBoldAndTheEntryEscaped() {
        startWith(Entries);
        type(QStringLiteral("wzgórzem ZAMK"));
        const QModelIndex row = ui::hitList(*dialog)->model()->index(0, 0);
        const QString html = row.data(Qt::UserRole + 1).toString();
        QVERIFY2(html.contains(QStringLiteral("pod <b>Wzgórzem</b> <b>Zamkowym</b>.")),
                 qPrintable(html));
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Gród — Osada obronna pod Wzgórzem Zamkowym."));

        ui::queryField(*dialog)->clear();
        type(QStringLiteral("html"));
        const QString markup =
            ui::hitList(*dialog)->model()->index(0, 0).data(Qt::UserRole + 1).toString();
        QVERIFY2(markup.contains(QStringLiteral("&lt;b&gt;Znacznik&lt;/b&gt;")),
                 qPrintable(markup));
        QVERIFY2(markup.contains(QStringLiteral("&lt;i&gt;<b>HTML</b>&lt;/i&gt; &amp; "
                                                "&quot;cudzysłowem&quot;")),
                 qPrintable(markup));

        // A screen reader hears the row as plain text.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(ui::hitList(*dialog));
        QVERIFY(list && list->childCount() >= 1);
        QStringList heard;
        for (int i = 0; i < list->childCount(); ++i) {
            heard << list->child(i)->text(QAccessible::Name);
        }
        QVERIFY2(heard.contains(
                     QStringLiteral("<b>Znacznik</b> — Opis z <i>HTML</i> & \"cudzysłowem\".")),
                 qPrintable(heard.join(QLatin1Char('|'))));

        // Drawn, the row shows its text.
        QVERIFY(!ui::hitList(*dialog)->viewport()->grab().toImage().isNull());
    }

    void theCountIsPolish_data() {
        QTest::addColumn<int>("hits");
        QTest::addColumn<QString>("text");
        for (const auto& [hits, text] :
             QList<QPair<int, QString>>{{0, "Znaleziono 0 haseł"},
                                        {1, "Znaleziono 1 hasło"},
                                        {2, "Znaleziono 2 hasła"},
                                        {4, "Znaleziono 4 hasła"},
                                        {5, "Znaleziono 5 haseł"},
                                        {12, "Znaleziono 12 haseł"},
                                        {14, "Znaleziono 14 haseł"},
                                        {22, "Znaleziono 22 hasła"},
                                        {111, "Znaleziono 111 haseł"},
                                        {1000, "Znaleziono 1000 haseł"}}) {
            QTest::addRow("%d", hits) << hits << text;
        }
    }
    void theCountIsPolish() {
        QFETCH(int, hits);
        QFETCH(QString, text);
        QCOMPARE(search::SearchDialog::hitCountText(hits), text);
    }

    // The list holds whole rows only, at the top of the list and scrolled to its end, and the
    // count stands between the list and the buttons, all of it in the dialog.
    void theRowsAreWholeAndTheCountBelowThem() {
        QList<QPair<QString, QString>> entries;
        for (int i = 0; i < 30; ++i) {
            entries.append({QStringLiteral("Hasło %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Wspólne słowo i dość długi opis, który zajmie w "
                                           "liście dwa wiersze, a może i więcej, numer %1.")
                                .arg(i)});
        }
        startWith(entries);
        type(QStringLiteral("wspolne"));
        QListView* list = ui::hitList(*dialog);
        QCOMPARE(list->model()->rowCount(), 30);
        const QRect viewport = list->viewport()->rect();
        QVERIFY(list->sizeHintForRow(0) > 0);
        QCOMPARE(viewport.height() % list->sizeHintForRow(0), 0);
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp}) {
            QTest::keyClick(ui::queryField(*dialog), key == Qt::Key_PageUp ? key : Qt::Key_Down);
            QTest::keyClick(list, key);
            int whole = 0;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QRect at = list->visualRect(list->model()->index(row, 0));
                if (!at.intersects(viewport)) {
                    continue;
                }
                QVERIFY2(viewport.contains(at), qPrintable(QStringLiteral("row %1").arg(row)));
                ++whole;
            }
            QVERIFY(whole >= 4);
        }
        QLabel* count = ui::hitCount(*dialog);
        QCOMPARE(count->text(), QStringLiteral("Znaleziono 30 haseł"));
        QVERIFY(count->isVisible());
        QVERIFY(count->geometry().top() > list->geometry().bottom());
        QVERIFY(count->geometry().bottom() < ui::okButton(*dialog)->geometry().top());
        QVERIFY(dialog->rect().contains(count->geometry()));
        QVERIFY(count->fontMetrics().horizontalAdvance(search::SearchDialog::hitCountText(1000)) <=
                count->contentsRect().width());
    }

    // The hint in the empty field can be read: it is drawn in letters brighter than the
    // field's black, and dimmer than typed text.
    void theHintCanBeRead() {
        startWith(Entries);
        QLineEdit* field = ui::queryField(*dialog);
        QCOMPARE(field->placeholderText(), QStringLiteral("Wpisz słowa lub ich początki"));
        const auto brightPixels = [field] {
            const QImage image = field->grab().toImage();
            int bright = 0;
            for (int y = 2; y < image.height() - 2; ++y) {
                for (int x = 2; x < image.width() - 2; ++x) {
                    bright += qGray(image.pixel(x, y)) >= 0x70 ? 1 : 0;
                }
            }
            return bright;
        };
        QVERIFY2(brightPixels() > 50, qPrintable(QString::number(brightPixels())));
        // Typed text is white, brighter than the hint.
        const QColor hint = field->palette().color(QPalette::PlaceholderText);
        const QColor text = field->palette().color(QPalette::Text);
        QVERIFY(qGray(hint.rgb()) >= 0x70 && qGray(hint.rgb()) < qGray(text.rgb()));
    }

    void upAndDownInTheFieldStepThroughTheHits() {
        startWith(Entries);
        type(QStringLiteral("z"));
        QCOMPARE(ui::hitList(*dialog)->model()->rowCount(), 4);
        QCOMPARE(currentRow(), 0);
        QWidget* field = ui::queryField(*dialog);
        const QList<QPair<Qt::Key, int>> steps = {
            {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
            {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 0},   {Qt::Key_Up, 0},
        };
        for (const auto& [key, row] : steps) {
            QTest::keyClick(field, key);
            QCOMPARE(currentRow(), row);
            QVERIFY(field->hasFocus());
        }
        QCOMPARE(ui::queryField(*dialog)->text(), QStringLiteral("z"));
    }

    void enterChoosesTheCurrentHit_data() {
        QTest::addColumn<bool>("fromTheList");
        QTest::newRow("in the field") << false;
        QTest::newRow("in the list") << true;
    }
    void enterChoosesTheCurrentHit() {
        QFETCH(bool, fromTheList);
        startWith(Entries);
        type(QStringLiteral("grod"));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Down);
        QWidget* where = ui::queryField(*dialog);
        if (fromTheList) {
            where = ui::hitList(*dialog);
            where->setFocus();
        }
        QTest::keyClick(where, Qt::Key_Return);
        verifyClosedWith({{6, QStringLiteral("Gród"), QStringLiteral("grod")}});
    }

    void aDoubleClickChoosesTheHit() {
        startWith(Entries);
        type(QStringLiteral("miasto"));
        QListView* list = ui::hitList(*dialog);
        const QModelIndex second = list->model()->index(1, 0);
        QCOMPARE(headwordOf(second.data().toString()), QStringLiteral("Zamość"));
        doubleClick(list, 1);
        verifyClosedWith({{4, QStringLiteral("Zamość"), QStringLiteral("miasto")}});
    }

    // The hit chosen is the main list's current item, and the main window shows that entry's
    // own description, the words found marked and the first of them in view; choosing another
    // entry takes the marks away.
    void theChosenHitIsShownMarked_data() {
        const QString longText = longDescription();
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<bool>("scrolled");
        // The rows: Długi, Kot (slot 1), Kot (slot 2), Szlak.
        QTest::newRow("the second of two equal headwords")
            << "drugi" << 2 << "Kot dziki, opis drugi." << QStringList{"drugi"} << false;
        QTest::newRow("the first of them") << "kot pierwszy" << 1 << "Kot domowy, opis pierwszy."
                                           << QStringList{"Kot", "pierwszy"} << false;
        QTest::newRow("a mark typed is kept")
            << "góra" << 3 << "Gorąca góra, górski szlak." << QStringList{"góra"} << false;
        QTest::newRow("no mark typed matches both") << "gora" << 3 << "Gorąca góra, górski szlak."
                                                    << QStringList{"Gorąca", "góra"} << false;
        QTest::newRow("far down a long description")
            << "zakonczenie" << 0 << longText << QStringList{"zakończenie"} << true;
        QTest::newRow("only the headword matched")
            << "dlugi" << 0 << longText << QStringList{} << false;
    }
    void theChosenHitIsShownMarked() {
        QFETCH(QString, query);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(QStringList, marked);
        QFETCH(bool, scrolled);
        chooseInTheProgram({{"Kot", "Kot domowy, opis pierwszy."},
                            {"Kot", "Kot dziki, opis drugi."},
                            {"Szlak", "Gorąca góra, górski szlak."},
                            {"Długi", longDescription()}},
                           query);
        main_window::MainWindow& mainWindow = f->mainWindow();
        QCOMPARE(ui::list(mainWindow)->chosenRow(), row);
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        QCOMPARE(text->toPlainText(), shown);
        QStringList marks;
        for (const QTextEdit::ExtraSelection& mark : text->extraSelections()) {
            marks << mark.cursor.selectedText();
            QVERIFY(mark.format.background().style() != Qt::NoBrush);
            QVERIFY(mark.format.background().color() != text->palette().color(QPalette::Base));
        }
        QCOMPARE(marks, marked);
        QCOMPARE(text->verticalScrollBar()->value() > 0, scrolled);
        if (!marked.isEmpty()) {
            const QRect first = text->cursorRect(text->extraSelections().first().cursor);
            QVERIFY2(text->viewport()->rect().contains(first),
                     qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
        }

        // Another entry chosen: the description its row shows, no marks.
        QListView* list = ui::list(mainWindow)->listBox();
        list->setFocus();
        QTest::keyClick(list, row == 0 ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(text->extraSelections().isEmpty());
        QCOMPARE(text->toPlainText(),
                 row == 1 ? longDescription() : QStringLiteral("Kot domowy, opis pierwszy."));
    }

    // Polish words change their endings; with the dictionary a word typed finds the entries
    // that hold any form of it, the headwords first, and the forms are marked; without it the
    // search goes by word beginnings, as before.
    void wordFormsAreFound_data() {
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("headwords");
        QTest::addColumn<QString>("marked"); // in a hit's text, with the dictionary
        const struct {
            const char* query;
            QStringList withForms;
            QStringList beginningsOnly;
            const char* marked;
        } rows[] = {
            {"Wiśle", {"Wisła", "Polska", "Wawel"}, {}, "Wzgórze nad <b>Wisłą</b> w Krakowie."},
            {"polsce",
             {"Polska", "Bałtyk", "Kraków", "Wisła"},
             {"Bałtyk"},
             "Morze, nad którym leży <b>Polska</b>; Gdańsk i Sopot w <b>Polsce</b>."},
            {"Krakowie", {"Kraków", "Wawel"}, {"Wawel"}, "<b>Kraków</b></div>"},
            {"Mickiewicza",
             {"Mickiewicz", "Pan Tadeusz"},
             {"Pan Tadeusz"},
             "Poemat <b>Mickiewicza</b>."},
            {"Gdańsk",
             {"Gdańsk", "Bałtyk", "Sopot"},
             {"Gdańsk", "Bałtyk", "Sopot"},
             "<b>Gdańsk</b>"},
            {"wis", {"Wisła", "Polska", "Wawel"}, {"Wisła", "Polska", "Wawel"}, "<b>Wisła</b>"},
            {"nad wisłą",
             {"Polska", "Wawel"},
             {"Polska", "Wawel"},
             "Kraj <b>nad</b> <b>Wisłą</b>."},
        };
        // A build without Hunspell searches by beginnings with it too.
        const bool hunspell = model::WordForms::builtWithHunspell();
        for (const auto& row : rows) {
            QTest::addRow("%s, with the dictionary", row.query)
                << true << row.query << (hunspell ? row.withForms : row.beginningsOnly)
                << (hunspell ? row.marked : "");
            QTest::addRow("%s, without it", row.query)
                << false << row.query << row.beginningsOnly << QString();
        }
    }
    void wordFormsAreFound() {
        QFETCH(bool, dictionary);
        QFETCH(QString, query);
        QFETCH(QStringList, headwords);
        QFETCH(QString, marked);
        if (dictionary && model::WordForms::builtWithHunspell()) {
            QVERIFY2(QFile::exists(ProgramFixture::SystemDictionaries + "/pl_PL.dic"),
                     "hunspell-pl is not installed (scripts/setup installs it)");
        }
        // Without the dictionary: a folder that has none, as on a system without hunspell-pl.
        QTemporaryDir empty;
        const QList<QPair<QString, QString>> entries = {
            {"Wisła", "Najdłuższa rzeka Polski."},
            {"Wawel", "Wzgórze nad Wisłą w Krakowie."},
            {"Gdańsk", "Miasto nad Motławą."},
            {"Sopot", "Kurort blisko Gdańska."},
            {"Pan Tadeusz", "Poemat Mickiewicza."},
            {"Mickiewicz", "Poeta, autor Pana Tadeusza."},
            {"Polska", "Kraj nad Wisłą."},
            {"Kraków", "Dawna stolica Polski."},
            {"Bałtyk", "Morze, nad którym leży Polska; Gdańsk i Sopot w Polsce."},
        };
        startWith(entries, {dictionary ? ProgramFixture::SystemDictionaries : empty.path()});
        type(query);
        QStringList found;
        for (const QString& row : rows(ui::hitList(*dialog))) {
            found << headwordOf(row);
        }
        if (headwords.isEmpty()) {
            QCOMPARE(rows(ui::hitList(*dialog)), QStringList{search::SearchDialog::NoHit});
        } else {
            QCOMPARE(found, headwords);
            QCOMPARE(ui::hitCount(*dialog)->text(),
                     search::SearchDialog::hitCountText(int(headwords.size())));
        }
        if (!marked.isEmpty()) {
            QStringList html;
            const QAbstractItemModel* hits = ui::hitList(*dialog)->model();
            for (int row = 0; row < hits->rowCount(); ++row) {
                html << hits->index(row, 0).data(Qt::UserRole + 1).toString();
            }
            QVERIFY2(html.join(QLatin1Char('\n')).contains(marked), qPrintable(html.join('\n')));
        }
    }

    // The hit chosen in the program shows its forms of the word marked in the description.
    void theFormsFoundAreMarkedInTheDescription() {
        ownDialog.reset();
        dialog = nullptr;
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database(
                {{"Wawel", "Wzgórze nad Wisłą, na nim zamek; Wisła płynie."}, {"Wisła", "Rzeka."}},
                {"Anna Kowal"}),
            QString(), QStringList{ProgramFixture::SystemDictionaries});
        QVERIFY(f->start());
        activate(&f->mainWindow());
        QTest::keyClick(&f->mainWindow(), Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& search = f->program().searchDialog();
        activate(&search);
        typeInto(ui::queryField(search), QStringLiteral("wiśle"));
        if (!model::WordForms::builtWithHunspell()) {
            // No forms in this build: "wiśle" begins no word of these entries.
            QCOMPARE(rows(ui::hitList(search)), QStringList{search::SearchDialog::NoHit});
            return;
        }
        QCOMPARE(headwordOf(rows(ui::hitList(search)).value(1)), QStringLiteral("Wawel"));
        QTest::keyClick(ui::queryField(search), Qt::Key_Down);
        QTest::keyClick(ui::queryField(search), Qt::Key_Return);
        QVERIFY(!search.isVisible());
        QStringList marks;
        for (const QTextEdit::ExtraSelection& mark :
             ui::descriptionBox(f->mainWindow())->extraSelections()) {
            marks << mark.cursor.selectedText();
        }
        QCOMPARE(marks, (QStringList{"Wisłą", "Wisła"}));
    }

    // Typing above the main list and searching fold letters alike: what the one finds the
    // other finds.
    void theTypeAheadFoldsAsTheSearchDoes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("đ without its stroke") << "dak"
                                              << "Đakovo";
        QTest::newRow("ł without its stroke") << "lodz"
                                              << "Łódź";
        QTest::newRow("marks left out") << "zolw"
                                        << "Żółw";
        QTest::newRow("other Latin marks") << "odon"
                                           << "Ödön";
    }
    void theTypeAheadFoldsAsTheSearchDoes() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        const QList<QPair<QString, QString>> entries = {
            {"Dąb", "Drzewo."}, {"Đakovo", "Miasto."},     {"Lis", "Ssak."}, {"Łódź", "Miasto."},
            {"Ödön", "Imię."},  {"Zebra", "Koń w paski."}, {"Żółw", "Gad."}};
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, {"Anna Kowal"}));
        QVERIFY(f->start());
        main_window::MainWindow& mainWindow = f->mainWindow();
        activate(&mainWindow);
        QLineEdit* field = ui::list(mainWindow)->editField();
        field->setFocus();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(ui::list(mainWindow)->rowText(ui::list(mainWindow)->chosenRow()), found);

        QTest::keyClick(&mainWindow, Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& search = f->program().searchDialog();
        activate(&search);
        typeInto(ui::queryField(search), typed);
        QCOMPARE(headwordOf(rows(ui::hitList(search)).value(0)), found);
    }

    void closingWithoutAChoice_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Anuluj") << "Anuluj";
        QTest::newRow("the window system's close") << "close";
    }
    void closingWithoutAChoice() {
        QFETCH(QString, how);
        startWith(Entries);
        type(QStringLiteral("grod"));
        if (how == QLatin1String("Esc")) {
            QTest::keyClick(ui::queryField(*dialog), Qt::Key_Escape);
        } else if (how == QLatin1String("Anuluj")) {
            QTest::mouseClick(ui::cancelButton(*dialog), Qt::LeftButton);
        } else {
            dialog->close();
        }
        verifyClosedWith({});
    }

    void enterWithoutAHitKeepsItOpen() {
        startWith(Entries);
        type(QStringLiteral("xyz"));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Return);
        QTest::mouseClick(ui::okButton(*dialog), Qt::LeftButton);
        doubleClick(ui::hitList(*dialog), 0);
        QCOMPARE(chosen->size(), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(!f->mainWindow().isEnabled());
        QCOMPARE(rows(ui::hitList(*dialog)), QStringList{search::SearchDialog::NoHit});
    }

    void eachOpeningStartsEmpty() {
        startWith(Entries);
        type(QStringLiteral("grod"));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Return);
        QCOMPARE(chosen->size(), 1);
        open();
        QCOMPARE(ui::queryField(*dialog)->text(), QString());
        QCOMPARE(rows(ui::hitList(*dialog)), QStringList{});
        type(QStringLiteral("x"));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Escape);
        open();
        QCOMPARE(ui::queryField(*dialog)->text(), QString());
        QCOMPARE(rows(ui::hitList(*dialog)), QStringList{});
    }

    // Another copy of the program adds an entry and deletes one while the dialog is open: the
    // program finds the change on the disk, and the dialog searches again, the chosen hit kept.
    void anotherCopysChangeIsSearchedAgain() {
        startInTheProgram(Entries);
        type(QStringLiteral("miasto"));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Down);
        QCOMPARE(headwordOf(ui::hitList(*dialog)->currentIndex().data().toString()),
                 QStringLiteral("Zamość"));

        model::EntryDatabase other(f->program().model().folder());
        QVERIFY(other.load().ok());
        QVERIFY(other
                    .addEntry(QStringLiteral("Biała Podlaska"), QStringLiteral("Miasto nad Krzną."),
                              QStringLiteral("Anna Kowal"))
                    .ok());
        QTRY_COMPARE(ui::hitList(*dialog)->model()->rowCount(), 3);
        QCOMPARE(headwordOf(rows(ui::hitList(*dialog)).first()), QStringLiteral("Biała Podlaska"));
        QCOMPARE(headwordOf(ui::hitList(*dialog)->currentIndex().data().toString()),
                 QStringLiteral("Zamość"));

        QVERIFY(other.deleteEntry(QStringLiteral("Wawel")).ok()); // Zamość moves up a slot
        QTRY_COMPARE(f->program().model().count(), 9);
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Return);
        verifyClosedWith({{3, QStringLiteral("Zamość"), QStringLiteral("miasto")}});
    }

    // Whatever changed the entries while the dialog was closed, the next opening searches
    // what they are now.
    void eachOpeningSearchesTheEntriesAsTheyAre_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a correction")
            << "correct"
            << "rzeka" << QStringList{"Gród — Osada nad rzeką.", "Wisła — Najdłuższa rzeka."};
        QTest::newRow("an undone deletion") << "undo"
                                            << "idealne"
                                            << QStringList{"Zamość — Miasto idealne, zbudowane "
                                                           "dla Jana Zamoyskiego w 1580 roku."};
    }
    void eachOpeningSearchesTheEntriesAsTheyAre() {
        QFETCH(QString, change);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        startWith(Entries);
        model::EntryDatabase& model = f->program().model();
        if (change == QLatin1String("undo")) {
            QVERIFY(model.deleteEntry(QStringLiteral("Zamość")).ok());
        }
        type(typed);
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Escape);
        if (change == QLatin1String("undo")) {
            QVERIFY(model.undoLastChange().ok());
        } else {
            const std::optional<model::SlotEntry> gród = model.entryAt(2);
            QVERIFY(gród);
            QVERIFY(model
                        .correctEntry(*gród, QStringLiteral("Gród"),
                                      QStringLiteral("Osada nad rzeką."), QString())
                        .ok());
        }
        open();
        type(typed);
        QCOMPARE(rows(ui::hitList(*dialog)), listed);
    }

    // A large database is first indexed on other threads: the dialog is open meanwhile, what
    // is typed waits with a row that says so (no event is handled in between here, so the
    // index cannot be there yet), and is looked for once the index is.
    // With the dictionary of word forms, whose look-ups make indexing slower, a smaller one.
    void aLargeDatabaseIsIndexedMeanwhile_data() {
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<int>("count");
        QTest::newRow("without the dictionary") << false << 70;
        if (model::WordForms::builtWithHunspell()) {
            QTest::newRow("with the dictionary") << true << 45;
        }
    }
    void aLargeDatabaseIsIndexedMeanwhile() {
        QFETCH(bool, dictionary);
        QFETCH(int, count);
        QList<QPair<QString, QString>> entries;
        QString filler;
        while (filler.size() < 6000) {
            filler += QStringLiteral("Zwykłe słowa opisu. ");
        }
        if (!dictionary) {
            filler = filler.repeated(5);
        }
        for (int i = 0; i < count; ++i) {
            entries.append({QStringLiteral("Hasło %1").arg(i, 2, 10, QLatin1Char('0')),
                            filler + (i == 42 ? QStringLiteral("Morskie Oko.") : QString())});
        }
        qsizetype characters = 0;
        for (const auto& entry : entries) {
            characters += entry.second.size();
        }
        if (dictionary) {
            QVERIFY(characters > search::SearchDialog::IndexedAtOnceWithForms);
            QVERIFY(characters <= search::SearchDialog::IndexedAtOnce);
        } else {
            QVERIFY(characters > search::SearchDialog::IndexedAtOnce);
        }
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, {"Anna Kowal"}));
        QVERIFY(f->start());
        forms = std::make_unique<model::WordForms>(
            dictionary ? QStringList{ProgramFixture::SystemDictionaries} : QStringList{});
        QVERIFY(forms->available() == dictionary);
        ownDialog = std::make_unique<search::SearchDialog>(f->program().model(), *forms);
        dialog = ownDialog.get();
        dialog->setMainWindow(&f->mainWindow());
        chosen = std::make_unique<QSignalSpy>(dialog, &search::SearchDialog::entryChosen);
        dialog->open();
        QVERIFY(dialog->isVisible());
        type(QStringLiteral("morsk"));
        QCOMPARE(rows(ui::hitList(*dialog)), QStringList{search::SearchDialog::Indexing});
        QCOMPARE(ui::hitCount(*dialog)->text(), QString());
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Return);
        QCOMPARE(chosen->size(), 0);
        QVERIFY(dialog->isVisible());

        QTRY_COMPARE(headwordOf(rows(ui::hitList(*dialog)).value(0)), QStringLiteral("Hasło 42"));
        QCOMPARE(ui::hitCount(*dialog)->text(), search::SearchDialog::hitCountText(1));
        QTest::keyClick(ui::queryField(*dialog), Qt::Key_Return);
        QCOMPARE(QList<QVariantList>(*chosen),
                 (QList<QVariantList>{{43, QStringLiteral("Hasło 42"), QStringLiteral("morsk")}}));
    }

    // A full database: every keystroke of a phrase lists what the long way finds, in the order
    // of the main window's list.
    void aThousandEntries() {
        QList<QPair<QString, QString>> entries;
        const QStringList stems = {"Wzgórze", "zamek", "Łąka", "źródło", "Żuraw", "ósemka"};
        for (int i = 0; i < model::EntryDatabase::EntryCapacity; ++i) {
            QString text;
            for (int w = 0; text.size() < 280; ++w) {
                text += stems[(i * 7 + w * 3) % stems.size()] + QString::number((i + w) % 13) +
                        QLatin1Char(' ');
            }
            if (i % 10 == 0) {
                text += QStringLiteral("pod Wzgórzem Zamkowym.");
            }
            entries.append({QStringLiteral("%1 hasło %2").arg(stems[i % stems.size()]).arg(i),
                            text.trimmed()});
        }
        startWith(entries);
        QCOMPARE(f->program().model().count(), 1000);

        const QString phrase = QStringLiteral("wzgorzem zamkowym");
        for (qsizetype i = 1; i <= phrase.size(); ++i) {
            type(phrase.mid(i - 1, 1));
            QCOMPARE(ui::hitList(*dialog)->model()->rowCount(),
                     expectedHeadwords(entries, phrase.left(i)).size());
        }
        QStringList headwords;
        for (const QString& row : rows(ui::hitList(*dialog))) {
            headwords << headwordOf(row);
        }
        QCOMPARE(headwords.size(), 100);
        // The main list holds them in the same order.
        toolkit::SimpleComboBox* list = ui::list(f->mainWindow());
        QStringList inTheList;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (headwords.contains(list->rowText(row))) {
                inTheList << list->rowText(row);
            }
        }
        QCOMPARE(headwords, inTheList);
    }
};

QTEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
