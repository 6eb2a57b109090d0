// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// The tests below count on this content: two entries give "haseł:  2" and make a new entry the
// third, and the single author appears in the text expected of the Autorzy window.
const QStringList Sample =
    ProgramFixture::database({{"Wisła", "Rzeka."}, {"Żubr", "Ssak."}}, {"Anna Kowal"});

// The roles a screen reader reads aloud; each such control must have a name.
const QList<QAccessible::Role> ReadRoles{
    QAccessible::Window,       QAccessible::Button,  QAccessible::Link,
    QAccessible::EditableText, QAccessible::List,    QAccessible::ComboBox,
    QAccessible::StaticText,   QAccessible::Graphic, QAccessible::MenuItem};

// An interface may stand for something that is no QObject, such as a part drawn by its parent; it
// has no object name and shows as "?". The role is printed as its number.
QString describe(QAccessibleInterface* iface) {
    QObject* object = iface->object();
    return QStringLiteral("%1 \"%2\" (role %3)")
        .arg(object ? object->objectName() : QStringLiteral("?"), iface->text(QAccessible::Name))
        .arg(int(iface->role()));
}

// Every readable control under the interface that is not hidden, its own parts included.
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int depth = 0) {
    // Leaving at an invisible control skips all that is inside it as well. The depth limit, with
    // the window at 0, ends the walk should a child lead back to its parent.
    if (!iface || depth > 20 || iface->state().invisible) {
        return;
    }
    // A name made of blanks counts as missing, since it gives a screen reader nothing to say.
    if (ReadRoles.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed << describe(iface);
    }
    if (iface->role() == QAccessible::List) {
        return; // the items are named by their texts
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        collectUnnamed(iface->child(i), unnamed, depth + 1);
    }
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    // Filled by start and emptied by cleanup. It is null before start, so window and everything
    // else that asks for the program must come after it.
    std::unique_ptr<ProgramFixture> f;

    void start() {
        f = std::make_unique<ProgramFixture>(Sample);
        QVERIFY(f->start());
    }

    QWidget* window(const QString& name) {
        app::Program& p = f->program();
        if (name == QLatin1String("Zor")) {
            return &p.mainWindow();
        }
        if (name == QLatin1String("NoweHaslo")) {
            return &p.newEntryDialog();
        }
        if (name == QLatin1String("Message")) {
            return &p.importDialog();
        }
        if (name == QLatin1String("Autorzy")) {
            info::AuthorsDialog& d = p.authorsDialog();
            d.fillList();
            return &d;
        }
        if (name == QLatin1String("Aktualizacja")) {
            return &p.updateDialog();
        }
        return &p.creditsDialog();
    }

    // A control by its name; "List.edit" and "List.list" are the parts of a combo box.
    QObject* control(QWidget* in, const QString& path) {
        if (path.isEmpty()) {
            return in;
        }
        const QStringList parts = path.split(QLatin1Char('.'));
        // findChild searches all levels below the window by object name. A name that is not there
        // gives null, which controls reports together with the path.
        auto* found = in->findChild<QWidget*>(parts[0]);
        if (!found || parts.size() == 1) {
            return found;
        }
        auto* box = qobject_cast<toolkit::SimpleComboBox*>(found);
        if (!box) {
            return nullptr;
        }
        // "Autorzy.edit" arrives split into "Autorzy" and "edit". The casts give both branches one
        // pointer type, which the conditional operator needs.
        return parts[1] == QLatin1String("edit") ? static_cast<QObject*>(box->editField())
                                                 : static_cast<QObject*>(box->listBox());
    }

private slots:
    // As the program starts: Qt's Polish translation loaded.
    void initTestCase() { app::Desktop::prepareApplication(); }

    // QTest calls this after every test and every data row, failed ones included. The old program
    // is thus gone before start builds the next; otherwise both would exist for a while, as
    // make_unique finishes before the old one is released.
    void cleanup() { f.reset(); }

    // A line edit's context menu is built by Qt from its own texts, so it shows whether the
    // translation loaded in initTestCase is in effect. The caller owns the menu, and being
    // declared after the field it is destroyed before it.
    void qtsOwnTextsArePolish() {
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // Qt may put the shortcut after a tab, as in "&Cofnij\tCtrl+Z". Only the part
                // before the tab is compared, as shortcuts differ between platforms.
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
            }
        }
        QCOMPARE(texts, (QStringList{"&Cofnij", "&Przywróć", "W&ytnij", "S&kopiuj", "&Wklej",
                                     "Usuń", "Zaznacz wszystko"}));
    }

    // Values in a row follow the order of the columns. An empty control means the window itself,
    // and a dot leads to a part of a combo box. In these rows press is true for buttons and links
    // and false for all other roles.
    void controls_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window itself
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("press"); // a press action, in Polish, that clicks it

        // Kept as int because the role column is declared as int, and QTest wants a value of
        // exactly the column's type.
        const int window = QAccessible::Window;
        const int dialog = QAccessible::Dialog;
        const int button = QAccessible::Button;
        const int link = QAccessible::Link;
        const int edit = QAccessible::EditableText;
        const int list = QAccessible::List;
        const int combo = QAccessible::ComboBox;
        const int text = QAccessible::StaticText;
        const int graphic = QAccessible::Graphic;

        QTest::newRow("Zor") << "Zor"
                             << "" << window << "Korvalen 1.0" << false;
        // The box and its two parts are separate objects to a screen reader, so each has its own
        // row. The field is named for what one does in it, the box and its list for what they
        // hold.
        QTest::newRow("Zor List") << "Zor"
                                  << "List" << combo << "Hasła" << false;
        QTest::newRow("Zor List field") << "Zor"
                                        << "List.edit" << edit << "Szukaj hasła" << false;
        QTest::newRow("Zor List items") << "Zor"
                                        << "List.list" << list << "Hasła" << false;
        QTest::newRow("Zor Text") << "Zor"
                                  << "Text" << edit << "Opis hasła" << false;
        // The number is the count of entries in Sample, so adding an entry there changes this
        // name. The two blanks are part of the expected text.
        QTest::newRow("Zor LblHasel") << "Zor"
                                      << "LblHasel" << text << "haseł:  2" << false;
        QTest::newRow("Zor ImgLewo") << "Zor"
                                     << "ImgLewo" << button << "Poprzednie hasło" << true;
        QTest::newRow("Zor ImgPrawo") << "Zor"
                                      << "ImgPrawo" << button << "Następne hasło" << true;
        QTest::newRow("Zor ImgBanner") << "Zor"
                                       << "ImgBanner" << link << "Strona wydawcy" << true;
        QTest::newRow("Zor Image1") << "Zor"
                                    << "Image1" << graphic << "Korvalen 1.0" << false;

        QTest::newRow("NoweHaslo") << "NoweHaslo"
                                   << "" << dialog << "Nowe hasło" << false;
        QTest::newRow("NoweHaslo Label1") << "NoweHaslo"
                                          << "Label1" << text << "Nowe hasło:" << false;
        QTest::newRow("NoweHaslo Text") << "NoweHaslo"
                                        << "Text" << edit << "Nowe hasło" << false;
        QTest::newRow("NoweHaslo Label2") << "NoweHaslo"
                                          << "Label2" << text << "Opis:" << false;
        QTest::newRow("NoweHaslo Opis") << "NoweHaslo"
                                        << "Opis" << edit << "Opis" << false;
        QTest::newRow("NoweHaslo Label3") << "NoweHaslo"
                                          << "Label3" << text << "Autor:" << false;
        QTest::newRow("NoweHaslo Autorzy") << "NoweHaslo"
                                           << "Autorzy" << combo << "Autor" << false;
        QTest::newRow("NoweHaslo Autorzy field") << "NoweHaslo"
                                                 << "Autorzy.edit" << edit << "Autor" << false;
        QTest::newRow("NoweHaslo Autorzy list")
            << "NoweHaslo"
            << "Autorzy.list" << list << "Znani autorzy" << false;
        QTest::newRow("NoweHaslo lblOK") << "NoweHaslo"
                                         << "lblOK" << button << "OK" << true;
        QTest::newRow("NoweHaslo lblAnuluj") << "NoweHaslo"
                                             << "lblAnuluj" << button << "Anuluj" << true;

        QTest::newRow("Message") << "Message"
                                 << "" << dialog << "Wczytaj hasła z pliku" << false;
        QTest::newRow("Message File") << "Message"
                                      << "File" << list << "Pliki z hasłami" << false;
        // In this dialog Label2 and Label1 are buttons, while controls of the same names in
        // NoweHaslo are plain texts.
        QTest::newRow("Message Label2") << "Message"
                                        << "Label2" << button << "OK" << true;
        QTest::newRow("Message Label1") << "Message"
                                        << "Label1" << button << "Anuluj" << true;

        QTest::newRow("Autorzy") << "Autorzy"
                                 << "" << dialog << "Autorzy haseł" << false;
        // The whole text of the label is its name, with line ends in the order "\n\r" and the
        // author from Sample in the middle.
        QTest::newRow("Autorzy Label")
            << "Autorzy"
            << "Label" << text << "\n\rAutorami haseł są:\n\r\n\rAnna Kowal\n\r" << false;
        QTest::newRow("Autorzy lblOK") << "Autorzy"
                                       << "lblOK" << button << "OK" << true;

        QTest::newRow("Aktualizacja") << "Aktualizacja"
                                      << "" << dialog << "Aktualizacja" << false;
        QTest::newRow("Aktualizacja Adres1")
            << "Aktualizacja"
            << "Adres1" << link << "Strona z aktualizacjami" << true;
        QTest::newRow("Aktualizacja lblOK") << "Aktualizacja"
                                            << "lblOK" << button << "OK" << true;

        QTest::newRow("Info") << "Info"
                              << "" << dialog << "Info: twórcy programu" << false;
        QTest::newRow("Info Adres1")
            << "Info"
            << "Adres1" << link << "Napisz e-mail do Ewy Jarzębskiej" << true;
        QTest::newRow("Info Adres2")
            << "Info"
            << "Adres2" << link << "Napisz e-mail do Tomasza Wierzbickiego" << true;
        QTest::newRow("Info lblOK") << "Info"
                                    << "lblOK" << button << "OK" << true;
    }

    void controls() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, press);
        start();
        // The fetched variables hide the methods of the same names, so both calls need this->.
        QWidget* w = this->window(window);
        QObject* object = this->control(w, control);
        QVERIFY2(object, qPrintable(control));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        QVERIFY(iface && iface->isValid());
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // With an empty title the name compared above cannot have come from the caption. Zor is
        // left out because it is the main window.
        if (control.isEmpty() && window != QLatin1String("Zor")) {
            QVERIFY(w->windowTitle().isEmpty()); // the dialogs show no caption
        }
        QAccessibleActionInterface* actions = iface->actionInterface();
        const QString pressAction = QAccessibleActionInterface::pressAction();
        // Compared in both directions: a text that offers a press action fails as much as a button
        // without one. A control with no action interface gives false. Past this line a true press
        // means that actions is not null.
        QCOMPARE(actions && actions->actionNames().contains(pressAction), press);
        if (!press) {
            return;
        }
        // Assistive programs commonly run the first action as the default one, so press has to
        // lead the list.
        QCOMPARE(actions->actionNames().first(), pressAction);
        QCOMPARE(actions->localizedActionName(pressAction), QStringLiteral("Naciśnij"));
        // The signal is given as text because the object is known only as a QObject and its class
        // differs from row to row.
        QSignalSpy clicked(object, SIGNAL(clicked()));
        actions->doAction(pressAction);
        // Exactly one click: none would mean a dead action, two would run the command twice. No
        // event loop runs in between, so the click must come within doAction.
        QCOMPARE(clicked.count(), 1);
    }

    void everyControlIsNamed_data() {
        QTest::addColumn<QString>("window");
        for (const char* name :
             {"Zor", "NoweHaslo", "Message", "Autorzy", "Aktualizacja", "Info"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void everyControlIsNamed() {
        QFETCH(QString, window);
        start();
        QWidget* w = this->window(window);
        // The window must be on screen before the walk. Controls of a window not shown are
        // invisible, collectUnnamed would leave at once, and the test would pass without looking
        // at anything.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(w), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // What a screen reader user does: fills the fields through their text interfaces and
    // presses OK through its action.
    void aNewEntryThroughTheAccessibilityInterfaces() {
        start();
        ui::newEntryAction(f->mainWindow())->trigger();
        editing::NewEntryDialog& dialog = f->program().newEntryDialog();
        QVERIFY(dialog.isVisible());
        const QList<std::pair<QObject*, QString>> fields{
            {ui::headwordField(dialog), QStringLiteral("Łoś")},
            {ui::descriptionBox(dialog), QStringLiteral("Ssak z porożem.")},
            {ui::authorBox(dialog)->editField(), QStringLiteral("Żaneta Kłos")}};
        for (const auto& [field, typed] : fields) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
            QVERIFY(iface && iface->editableTextInterface());
            iface->editableTextInterface()->insertText(0, typed);
        }
        QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(ui::okButton(dialog));
        ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

        QVERIFY(!dialog.isVisible());
        QVERIFY(f->mainWindow().isEnabled());
        const store::EntryTables disk = tablesOnDisk(f->path("."));
        QCOMPARE(disk.entryCount, 3);
        QCOMPARE(disk.headwords[3], QStringLiteral("Łoś"));
        QCOMPARE(disk.descriptions[3], QStringLiteral("Ssak z porożem."));
        QCOMPARE(disk.authors[disk.authorCount], QStringLiteral("Żaneta Kłos"));
    }
};

// Creates the application object before any test method runs, so initTestCase finds one to
// prepare.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
