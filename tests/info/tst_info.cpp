// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "info/AuthorsDialog.h"
#include "info/CreditsDialog.h"
#include "info/UpdateDialog.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/CaptionLabel.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Outline.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

const QString Heading = QStringLiteral("\n\rAutorami haseł są:\n\r\n\r");

// The names run from "Autor nr 100" down to "Autor nr 1", so a dialog that sorted its list would
// not match. There are enough of them to overflow the label, which
// authorListStartsAtTheTopAndIsCutBelow() depends on.
QStringList hundredAuthors() {
    QStringList names;
    for (int i = 100; i >= 1; --i) { // deliberately not in alphabetical order
        names << QStringLiteral("Autor nr %1").arg(i);
    }
    return names;
}

// The rows and columns of a label's inside (its frame left out) that hold light pixels.
struct Ink {
    // -1 stands for "no light pixel found". Otherwise the values are pixel positions in the
    // grabbed image, counted from the label's outer corner with the frame included, so they can be
    // compared with label coordinates.
    int top = -1;
    int bottom = -1;
    int left = -1;
};

// Relies on light text over a dark background. The frame has the same light colour as the text, so
// it must be skipped or it would count as ink on every side.
Ink inkOf(QLabel* label) {
    const QImage image = label->grab().toImage();
    Ink ink;
    const int f = label->frameWidth();
    for (int y = f; y < image.height() - f; ++y) {
        for (int x = f; x < image.width() - f; ++x) {
            // Edge pixels of smoothed letters darker than middle grey are not counted, so a
            // measured edge can differ slightly from the true outline of a letter.
            if (qGray(image.pixel(x, y)) < 128) {
                continue;
            }
            // Rows are visited from top to bottom, so the first hit fixes the top and the last hit
            // leaves the bottom. The left edge can turn up in any row and needs a minimum.
            if (ink.top < 0) {
                ink.top = y;
            }
            ink.bottom = y;
            if (ink.left < 0 || x < ink.left) {
                ink.left = x;
            }
        }
    }
    return ink;
}

// Where one line of a CR LF caption is drawn: the label is grabbed with every other line
// emptied, then given its caption back.
Ink inkOfLine(QLabel* label, int line) {
    const QString caption = label->text();
    // Splitting on CR LF suits the credits but not the author list: in its LF CR LF CR runs the
    // split would fall in the middle of two pairs.
    QStringList lines = caption.split(QStringLiteral("\r\n"));
    for (int i = 0; i < lines.size(); ++i) {
        if (i != line - 1) {
            lines[i].clear();
        }
    }
    label->setText(lines.join(QStringLiteral("\r\n")));
    const Ink ink = inkOf(label);
    // The full caption has to come back, because callers measure several lines of the same label
    // one after another.
    label->setText(caption);
    return ink;
}

} // namespace

class TestInfo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;
    // What happened to the main window and the dialog, in order; "open" for each address
    // handed to the opener since the last entry.
    QStringList steps;
    // Set by watch() and not owned. Together with zor it tells eventFilter() which events to
    // record.
    QWidget* watchedDialog = nullptr;
    // How many of the opener's addresses have been accounted for already; noteOpened() moves it
    // forward.
    qsizetype openedSeen = 0;

    void startWith(const QStringList& authors) {
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database({{"Dąb", "Drzewo."}}, authors));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    // Opens the dialog through its menu command, as the user does.
    toolkit::BorderlessDialog* open(const QString& which) {
        if (which == QLatin1String("Autorzy")) {
            ui::authorsAction(mainWindow)->trigger();
            return &f->program().authorsDialog();
        }
        if (which == QLatin1String("Aktualizacja")) {
            ui::updateAction(mainWindow)->trigger();
            return &f->program().updateDialog();
        }
        ui::creditsAction(mainWindow)->trigger();
        return &f->program().creditsDialog();
    }

    struct Parts {
        toolkit::CaptionLabel* label;
        toolkit::LabelButton* ok;
        toolkit::Outline* outline;
    };

    Parts partsOf(const QString& which) {
        if (which == QLatin1String("Autorzy")) {
            info::AuthorsDialog& d = f->program().authorsDialog();
            return {ui::caption(d), ui::okButton(d), ui::outline(d)};
        }
        if (which == QLatin1String("Aktualizacja")) {
            info::UpdateDialog& d = f->program().updateDialog();
            return {ui::caption(d), ui::okButton(d), ui::outline(d)};
        }
        info::CreditsDialog& d = f->program().creditsDialog();
        return {ui::caption(d), ui::okButton(d), ui::outline(d)};
    }

    // Opening an address sends no event to the watched windows, so it is noticed late, just before
    // the next step is written. If a click opens an address and then enables the main window, the
    // EnabledChange finds one new address and writes "open" before "Zor enabled". Had the window
    // been enabled first, "open" would follow it.
    void noteOpened() {
        for (; openedSeen < f->opener.addresses.size(); ++openedSeen) {
            steps << QStringLiteral("open");
        }
    }

    void watch(QWidget* dialog) {
        steps.clear();
        openedSeen = f->opener.addresses.size();
        watchedDialog = dialog;
        mainWindow->installEventFilter(this);
        dialog->installEventFilter(this);
    }

    void unwatch() {
        noteOpened();
        mainWindow->removeEventFilter(this);
        watchedDialog->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QString who =
            watched == mainWindow ? QStringLiteral("Zor") : QStringLiteral("dialog");
        if (watched != mainWindow && watched != watchedDialog) {
            return false;
        }
        switch (event->type()) {
        case QEvent::EnabledChange:
            noteOpened();
            steps << who + (static_cast<QWidget*>(watched)->isEnabled() ? " enabled" : " disabled");
            break;
        case QEvent::Show:
            noteOpened();
            steps << who + " shown";
            break;
        case QEvent::Hide:
            noteOpened();
            steps << who + " hidden";
            break;
        default:
            break;
        }
        return false;
    }

private slots:
    // The fonts the program itself uses, so that what is measured is what the user sees.
    void initTestCase() { app::Desktop::prepareApplication(); }

    void cleanup() {
        mainWindow = nullptr;
        watchedDialog = nullptr;
        f.reset();
    }

    void authorListIsTheTableInOrder_data() {
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QString>("caption");
        // With an empty table the heading and its blank line are still expected, with nothing
        // after them.
        QTest::newRow("no authors")
            << QStringList{} << QStringLiteral("\n\rAutorami haseł są:\n\r\n\r");
        // Each name is followed by its own pair, the last one too, so the caption ends in a break.
        QTest::newRow("one author")
            << QStringList{"Jan Kowalik"}
            << QStringLiteral("\n\rAutorami haseł są:\n\r\n\rJan Kowalik\n\r");
        QTest::newRow("several, table order, not sorted")
            << QStringList{"Żaneta Zięba", "Adam Bąk", "Łucja Lis"}
            << QStringLiteral(
                   "\n\rAutorami haseł są:\n\r\n\rŻaneta Zięba\n\rAdam Bąk\n\rŁucja Lis\n\r");
        // The empty name adds only its pair, so two pairs stand between its neighbours and show as
        // a blank row.
        QTest::newRow("empty name keeps its line")
            << QStringList{"Adam Bąk", "", "Łucja Lis"}
            << QStringLiteral("\n\rAutorami haseł są:\n\r\n\rAdam Bąk\n\r\n\rŁucja Lis\n\r");
        QString all = Heading;
        for (const QString& name : hundredAuthors()) {
            all += name + QStringLiteral("\n\r");
        }
        QTest::newRow("a full list of 100") << hundredAuthors() << all;
    }

    void authorListIsTheTableInOrder() {
        QFETCH(QStringList, authors);
        QFETCH(QString, caption);
        startWith(authors);
        QCOMPARE(tablesOf(f->program().model()).authorCount, authors.size());
        info::AuthorsDialog& authorsDialog = f->program().authorsDialog();
        QVERIFY(ui::caption(authorsDialog)->text().isEmpty()); // nothing until the menu fills it
        ui::authorsAction(mainWindow)->trigger();
        QCOMPARE(ui::caption(authorsDialog)->text(), caption);
        QVERIFY(authorsDialog.isVisible());
        QVERIFY(!mainWindow->isEnabled());

        // Closing and opening again lists the same, once.
        QTest::mouseClick(ui::okButton(authorsDialog), Qt::LeftButton);
        ui::authorsAction(mainWindow)->trigger();
        QCOMPARE(ui::caption(authorsDialog)->text(), caption);
    }

    void authorAddedLaterComesLast() {
        startWith({"Marek Wrona", "Zofia Sowa"});
        ui::authorsAction(mainWindow)->trigger();
        QTest::mouseClick(ui::okButton(f->program().authorsDialog()), Qt::LeftButton);
        // A new author, added with an entry of theirs.
        QVERIFY(f->program()
                    .model()
                    .addEntry(QStringLiteral("Ąbel"), QStringLiteral("Imię."),
                              QStringLiteral("Aaron Ąbel"))
                    .ok());
        ui::authorsAction(mainWindow)->trigger();
        QCOMPARE(ui::caption(f->program().authorsDialog())->text(),
                 Heading + QStringLiteral("Marek Wrona\n\rZofia Sowa\n\rAaron Ąbel\n\r"));
    }

    void lineBreakPairsAreOneBreak_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // Pairs are taken from left to right. The run LF CR LF CR between A and B is two pairs and
        // gives two breaks; starting one character later would leave an unpaired character at each
        // end and give three.
        QTest::newRow("LF CR pairs") << "\n\rA\n\r\n\rB\n\r"
                                     << "\nA\n\nB\n";
        QTest::newRow("CR LF pairs") << "\r\nA\r\n\r\nB"
                                     << "\nA\n\nB";
        // A CR or LF without its partner is a full break by itself.
        QTest::newRow("lone breaks") << "A\rB\nC"
                                     << "A\nB\nC";
        // Two equal characters never form a pair, so a blank line written with bare LFs survives.
        QTest::newRow("LF LF is two") << "A\n\nB"
                                      << "A\n\nB";
        // Blanks on both sides of a break stay, which the indented credits need.
        QTest::newRow("blanks kept") << "  A \r\n   B"
                                     << "  A \n   B";
    }

    void lineBreakPairsAreOneBreak() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QCOMPARE(toolkit::CaptionLabel::shown(caption), shown);
    }

    // On screen each pair is a single break: the label looks exactly like a plain label given
    // the caption with bare LFs (same frame, indent, alignment, font), and holds the caption.
    void captionLooksLikeItsSingleBreakText_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Autorzy") << "Autorzy";
        QTest::newRow("Aktualizacja") << "Aktualizacja";
        QTest::newRow("Info") << "Info";
    }

    void captionLooksLikeItsSingleBreakText() {
        QFETCH(QString, dialog);
        // The empty name puts two pairs next to each other in the author list, where a pair drawn
        // as two breaks would show most clearly.
        startWith({"Żaneta Zięba", "", "Jan Kowalik"});
        open(dialog);
        QLabel* label = partsOf(dialog).label;
        // Without a CR in the caption the comparison below would prove nothing.
        QVERIFY(label->text().contains(QLatin1Char('\r')));

        QLabel plain;
        // Plain text is set outright, because by default QLabel guesses from the content whether a
        // text is rich.
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setAutoFillBackground(true);
        plain.setFrameShape(label->frameShape());
        plain.setAlignment(label->alignment());
        plain.setWordWrap(label->wordWrap());
        plain.setFixedSize(label->size());
        // Dropping the CRs leaves one LF for each pair, whichever way round the pair is. This
        // works on a copy, so the dialog's label keeps its caption.
        plain.setText(QString(label->text()).remove(QLatin1Char('\r')));
        const QImage expected = plain.grab().toImage();
        QCOMPARE(label->grab().toImage(), expected);
        // Two empty images would be equal as well, so some ink is required.
        QVERIFY(inkOf(label).top >= 0); // something is drawn at all
    }

    void authorListStartsAtTheTopAndIsCutBelow() {
        startWith(hundredAuthors());
        ui::authorsAction(mainWindow)->trigger();
        QLabel* label = ui::caption(f->program().authorsDialog());
        const int line = label->fontMetrics().height();
        const Ink ink = inkOf(label);
        // Line 1 is empty; the heading is the second line.
        QVERIFY2(ink.top > line / 2 && ink.top < 2 * line + 2,
                 qPrintable(QString::number(ink.top)));
        // A hundred names do not fit: the text runs to the bottom and no further.
        QVERIFY(ink.bottom >= label->height() - label->frameWidth() - line);
        QCOMPARE(label->grab().toImage().pixelColor(label->width() / 2, label->height() - 1),
                 QColor(Qt::white));
    }

    void closingSteps_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("action"); // OK, close, Adres1, Adres2
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("expectedSteps");
        // The order differs by dialog: Autorzy and Info show the main window before they hide,
        // while Aktualizacja hides first.
        const QStringList enableShowHide{"Zor enabled", "Zor shown", "dialog hidden"};
        const QStringList enableHideShow{"Zor enabled", "dialog hidden", "Zor shown"};
        QTest::newRow("Autorzy OK") << "Autorzy"
                                    << "OK" << QString() << enableShowHide;
        QTest::newRow("Autorzy close request") << "Autorzy"
                                               << "close" << QString() << enableShowHide;
        QTest::newRow("Aktualizacja OK") << "Aktualizacja"
                                         << "OK" << QString() << enableHideShow;
        QTest::newRow("Aktualizacja close request") << "Aktualizacja"
                                                    << "close" << QString() << enableHideShow;
        // This link enables the main window but does not show it. As closingSteps() has hidden
        // that window, no "Zor shown" is expected, unlike for the links in Info.
        QTest::newRow("Aktualizacja link") << "Aktualizacja"
                                           << "Adres1"
                                           << "https://www.korvalen.example/aktualizacja/"
                                           << QStringList{"open", "Zor enabled", "dialog hidden"};
        QTest::newRow("Info OK") << "Info"
                                 << "OK" << QString() << enableShowHide;
        QTest::newRow("Info close request") << "Info"
                                            << "close" << QString() << enableShowHide;
        QTest::newRow("Info first address")
            << "Info"
            << "Adres1"
            << "mailto:ewa.j@korvalen.example"
            << QStringList{"open", "Zor enabled", "Zor shown", "dialog hidden"};
        QTest::newRow("Info second address")
            << "Info"
            << "Adres2"
            << "mailto:tomek.w@korvalen.example"
            << QStringList{"open", "Zor enabled", "Zor shown", "dialog hidden"};

        // The same from the keyboard ("keys:" and the keys pressed where the focus is; each
        // dialog opens with the focus on OK).
        const QStringList firstAddress{"open", "Zor enabled", "Zor shown", "dialog hidden"};
        // After "keys:" the keys are separated by commas and pressed one after another, while a
        // plus joins a modifier to its key, as in "Shift+Tab".
        QTest::newRow("Autorzy Enter") << "Autorzy"
                                       << "keys:Return" << QString() << enableShowHide;
        QTest::newRow("Autorzy Space") << "Autorzy"
                                       << "keys:Space" << QString() << enableShowHide;
        QTest::newRow("Autorzy Esc") << "Autorzy"
                                     << "keys:Escape" << QString() << enableShowHide;
        QTest::newRow("Aktualizacja Enter") << "Aktualizacja"
                                            << "keys:Return" << QString() << enableHideShow;
        // Qt treats the keypad's Enter and the main Return as different keys, so each has its own
        // row.
        QTest::newRow("Aktualizacja keypad Enter") << "Aktualizacja"
                                                   << "keys:Enter" << QString() << enableHideShow;
        QTest::newRow("Aktualizacja Esc") << "Aktualizacja"
                                          << "keys:Escape" << QString() << enableHideShow;
        QTest::newRow("Aktualizacja link by Tab and Enter")
            << "Aktualizacja"
            << "keys:Tab,Return"
            << "https://www.korvalen.example/aktualizacja/"
            << QStringList{"open", "Zor enabled", "dialog hidden"};
        // Esc closes the dialog even with the focus on the link, and no address is opened.
        QTest::newRow("Aktualizacja Esc on the link")
            << "Aktualizacja"
            << "keys:Tab,Escape" << QString() << enableHideShow;
        QTest::newRow("Info Enter") << "Info"
                                    << "keys:Return" << QString() << enableShowHide;
        QTest::newRow("Info Esc") << "Info"
                                  << "keys:Escape" << QString() << enableShowHide;
        QTest::newRow("Info first address by Tab and Space")
            << "Info"
            << "keys:Tab,Space"
            << "mailto:ewa.j@korvalen.example" << firstAddress;
        // Going backwards from OK wraps round to the last link, which is the second address.
        QTest::newRow("Info second address by Shift+Tab and Enter")
            << "Info"
            << "keys:Shift+Tab,Return"
            << "mailto:tomek.w@korvalen.example" << firstAddress;
        // With Ctrl held, Return on a link acts like OK: the dialog closes and nothing is opened.
        QTest::newRow("Info Ctrl+Enter on a link")
            << "Info"
            << "keys:Tab,Ctrl+Return" << QString() << enableShowHide;
    }

    void closingSteps() {
        QFETCH(QString, dialog);
        QFETCH(QString, action);
        QFETCH(QString, address);
        QFETCH(QStringList, expectedSteps);
        startWith({"Jan Kowalik"});
        toolkit::BorderlessDialog* window = open(dialog);
        QVERIFY(window->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QVERIFY(f->opener.addresses.isEmpty());
        // The main window is taken off the screen first, so that showing it again is seen.
        mainWindow->hide();

        if (action.startsWith(QLatin1String("keys:"))) {
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(partsOf(dialog).ok));
        }
        watch(window);
        if (action.startsWith(QLatin1String("keys:"))) {
            for (const QString& key : action.mid(5).split(QLatin1Char(','))) {
                const QKeySequence sequence(key);
                QTest::keyClick(QApplication::focusWidget(), sequence[0].key(),
                                sequence[0].keyboardModifiers());
            }
        } else if (action == QLatin1String("close")) {
            QVERIFY(!window->close()); // the window stays as a window; the dialog hides itself
        } else {
            toolkit::LabelButton* target = nullptr;
            if (action == QLatin1String("OK")) {
                target = partsOf(dialog).ok;
            } else if (dialog == QLatin1String("Aktualizacja")) {
                target = ui::address(f->program().updateDialog());
            } else {
                target = action == QLatin1String("Adres1")
                             ? ui::firstAddress(f->program().creditsDialog())
                             : ui::secondAddress(f->program().creditsDialog());
            }
            QTest::mouseClick(target, Qt::LeftButton);
        }
        unwatch();

        QCOMPARE(steps, expectedSteps);
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(!window->isVisible());
        if (address.isEmpty()) {
            QVERIFY(f->opener.addresses.isEmpty());
        } else {
            QCOMPARE(f->opener.addresses, QStringList{address});
            QCOMPARE(f->opener.owners, QList<QWidget*>{window});
        }
    }

    // The address is read from the link when it is clicked, not fixed when the window is made.
    void linkOpensWhatItShows_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::newRow("Aktualizacja") << "Aktualizacja"
                                      << "Adres1"
                                      << "https://nowa.korvalen.example/pobierz?x=1"
                                      << "https://nowa.korvalen.example/pobierz?x=1";
        QTest::newRow("Info Adres1") << "Info"
                                     << "Adres1"
                                     << "ktos@poczta.example"
                                     << "mailto:ktos@poczta.example";
        // The leading space must reach the address as it is: the text is neither trimmed nor
        // encoded after "mailto:".
        QTest::newRow("Info Adres2") << "Info"
                                     << "Adres2"
                                     << " spacja@poczta.example"
                                     << "mailto: spacja@poczta.example";
    }

    void linkOpensWhatItShows() {
        QFETCH(QString, dialog);
        QFETCH(QString, link);
        QFETCH(QString, caption);
        QFETCH(QString, address);
        startWith({});
        open(dialog);
        toolkit::LabelButton* target =
            dialog == QLatin1String("Aktualizacja") ? ui::address(f->program().updateDialog())
            : link == QLatin1String("Adres1")       ? ui::firstAddress(f->program().creditsDialog())
                                              : ui::secondAddress(f->program().creditsDialog());
        target->setText(caption);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(f->opener.addresses, QStringList{address});
    }

    void bannerOpensThePublisher() {
        startWith({"Jan Kowalik"});
        QTest::mouseClick(ui::banner(mainWindow), Qt::LeftButton);
        QCOMPARE(f->opener.addresses, QStringList{main_window::MainWindow::PublisherAddress});
        QCOMPARE(main_window::MainWindow::PublisherAddress,
                 QStringLiteral("https://www.korvalen.example/"));
        QCOMPARE(f->opener.owners, QList<QWidget*>{mainWindow});
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(mainWindow->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(w == mainWindow || !w->isVisible(), qPrintable(w->metaObject()->className()));
        }
    }

    void bannerIsDeadWhileADialogIsOpen_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Autorzy") << "Autorzy";
        QTest::newRow("Aktualizacja") << "Aktualizacja";
        QTest::newRow("Info") << "Info";
    }

    void bannerIsDeadWhileADialogIsOpen() {
        QFETCH(QString, dialog);
        startWith({"Jan Kowalik"});
        toolkit::BorderlessDialog* window = open(dialog);
        // The disabled main window turns the click away.
        QTest::ignoreMessage(QtWarningMsg,
                             "Mouse event \"MousePress\" not accepted by receiving widget");
        QTest::ignoreMessage(QtWarningMsg,
                             "Mouse event \"MouseRelease\" not accepted by receiving widget");
        QTest::mouseClick(ui::banner(mainWindow), Qt::LeftButton);
        QVERIFY(f->opener.addresses.isEmpty());
        QVERIFY(window->isVisible());
        QVERIFY(!mainWindow->isEnabled());
    }

    void fixedTexts() {
        startWith({});
        info::UpdateDialog& updateDialog = f->program().updateDialog();
        QCOMPARE(
            ui::caption(updateDialog)->text(),
            QStringLiteral(
                "\r\n \r\nAby pobrać nową wersję programu lub pliki uaktualniąjce bazę haseł\r\n"
                "odwiedź stronę:"));
        QCOMPARE(ui::address(updateDialog)->text(),
                 QStringLiteral("https://www.korvalen.example/aktualizacja/"));
        QVERIFY(ui::caption(updateDialog)->wordWrap());
        QVERIFY(ui::caption(updateDialog)->font().bold());

        info::CreditsDialog& creditsDialog = f->program().creditsDialog();
        const QString credits = ui::caption(creditsDialog)->text();
        QVERIFY(!credits.endsWith(QLatin1Char('\n')) && !credits.endsWith(QLatin1Char('\r')));
        const QStringList lines = credits.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 25);
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                     qPrintable(line));
        }
        QCOMPARE(lines[1], QString(25, QLatin1Char(' ')) + QStringLiteral("Autorzy:"));
        const QStringList headings{"Organizacja i grafika:",     "Programowanie:", "Hasła:",
                                   "Programowanie wersji beta:", "Muzyka:",        "Strona WWW:"};
        const QList<int> headingLines{4, 9, 14, 18, 21, 24};
        for (int i = 0; i < headings.size(); ++i) {
            QCOMPARE(lines[headingLines[i] - 1], headings[i]);
        }
        const QRegularExpression named(QStringLiteral("^ {6}\\S+ \\S+ \\(\\S+\\)$"));
        for (int n : {5, 10, 15, 16, 22, 25}) {
            QVERIFY2(named.match(lines[n - 1]).hasMatch(), qPrintable(lines[n - 1]));
        }
        QVERIFY(QRegularExpression(QStringLiteral("^ {6}\\S+ \\S+$")).match(lines[18]).hasMatch());
        for (int n : {3, 6, 8, 11, 13, 17}) {
            QCOMPARE(lines[n - 1], QStringLiteral(" "));
        }
        for (int n : {1, 7, 12, 20, 23}) {
            QCOMPARE(lines[n - 1], QString());
        }
        QCOMPARE(ui::caption(creditsDialog)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // The addresses belong to the first two people.
        QCOMPARE(ui::firstAddress(creditsDialog)->text(), QStringLiteral("ewa.j@korvalen.example"));
        QVERIFY(lines[4].startsWith(QStringLiteral("      Ewa Jarzębska ")));
        QCOMPARE(ui::secondAddress(creditsDialog)->text(),
                 QStringLiteral("tomek.w@korvalen.example"));
        QVERIFY(lines[9].startsWith(QStringLiteral("      Tomasz Wierzbicki ")));
    }

    void layout_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<QRect>("outline");
        QTest::addColumn<QColor>("outlineColour");
        // The label, OK and outline positions are relative to the dialog. Each outline ends one
        // pixel short of the bottom edge, and in the other two dialogs of the right edge as well.
        QTest::newRow("Autorzy") << "Autorzy" << QSize(305, 362) << QRect(8, 8, 289, 313)
                                 << QRect(108, 328, 81, 25) << QRect(0, 0, 305, 361)
                                 << QColor(Qt::white);
        QTest::newRow("Aktualizacja")
            << "Aktualizacja" << QSize(354, 214) << QRect(16, 16, 321, 153)
            << QRect(136, 176, 81, 25) << QRect(0, 0, 353, 213) << QColor(Qt::white);
        QTest::newRow("Info") << "Info" << QSize(274, 506) << QRect(16, 16, 241, 433)
                              << QRect(96, 464, 81, 25) << QRect(0, 0, 273, 505)
                              << QColor(0xE0, 0xE0, 0xE0);
    }

    void layout() {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        QFETCH(QRect, label);
        QFETCH(QRect, ok);
        QFETCH(QRect, outline);
        QFETCH(QColor, outlineColour);
        startWith({"Jan Kowalik"});
        toolkit::BorderlessDialog* window = open(dialog);
        QVERIFY(window->windowTitle().isEmpty());
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->size(), size);
        const Parts parts = partsOf(dialog);
        toolkit::CaptionLabel* caption = parts.label;
        QCOMPARE(caption->geometry(), label);
        QCOMPARE(caption->frameShape(), QFrame::Box);
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(caption->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(caption->font().pointSizeF(), 9.75);
        QCOMPARE(caption->font().bold(), dialog != QLatin1String("Autorzy"));
        QCOMPARE(parts.outline->geometry(), outline);
        QCOMPARE(parts.ok->geometry(), ok);
        QCOMPARE(parts.ok->text(), QStringLiteral("OK"));

        const QImage shot = window->grab().toImage();
        for (const QPoint p : {QPoint(1, 1), QPoint(outline.right() - 1, outline.center().y()),
                               QPoint(outline.center().x(), outline.bottom() - 1)}) {
            QCOMPARE(shot.pixelColor(p), outlineColour);
        }
        QCOMPARE(shot.pixelColor(outline.left() + 4, outline.top() + 4), QColor(Qt::black));
    }

    // An address that does not fit its link would be cut off on screen.
    void linksShowTheirWholeAddress() {
        startWith({});
        for (const toolkit::LabelButton* link : {ui::address(f->program().updateDialog()),
                                                 ui::firstAddress(f->program().creditsDialog()),
                                                 ui::secondAddress(f->program().creditsDialog())}) {
            QVERIFY2(link->fontMetrics().horizontalAdvance(link->text()) <=
                         link->contentsRect().width(),
                     qPrintable(link->text()));
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0x00, 0xFF, 0xFF));
            QVERIFY(link->font().bold());
        }
    }

    // Each address link stands on the blank lines right under its person's name, and the
    // leading blanks of the credits are drawn, not swallowed.
    void infoLinksStandUnderTheirPeople() {
        startWith({});
        info::CreditsDialog& creditsDialog = f->program().creditsDialog();
        creditsDialog.show();
        QLabel* label = ui::caption(creditsDialog);
        const struct {
            QLabel* link;
            int nameLine;
            int nextLine;
        } links[] = {{ui::firstAddress(creditsDialog), 5, 9},
                     {ui::secondAddress(creditsDialog), 10, 14}};
        for (const auto& l : links) {
            QVERIFY(l.link->geometry().intersects(label->geometry()));
            QVERIFY(creditsDialog.children().indexOf(l.link) >
                    creditsDialog.children().indexOf(label)); // drawn over it
            const QRect onLabel = l.link->geometry().translated(-label->pos());
            const Ink name = inkOfLine(label, l.nameLine);
            const Ink next = inkOfLine(label, l.nextLine);
            QVERIFY2(name.bottom < onLabel.top() &&
                         onLabel.top() - name.bottom <= label->fontMetrics().height(),
                     qPrintable(QStringLiteral("name ends at %1, link starts at %2")
                                    .arg(name.bottom)
                                    .arg(onLabel.top())));
            QVERIFY2(next.top > onLabel.bottom(),
                     qPrintable(QStringLiteral("link ends at %1, next text at %2")
                                    .arg(onLabel.bottom())
                                    .arg(next.top)));
            // Nothing of the label's own text is under the link.
            QVERIFY(onLabel.left() > name.left);
        }

        const QFontMetrics fm = label->fontMetrics();
        const Ink heading = inkOf(label);
        const Ink authorsDialog = inkOfLine(label, 2);
        const Ink organizacja = inkOfLine(label, 4);
        const Ink person = inkOfLine(label, 5);
        QCOMPARE(heading.top, authorsDialog.top);
        const auto blanks = [&fm](int n) {
            return fm.horizontalAdvance(QString(n, QLatin1Char(' ')));
        };
        QVERIFY(blanks(6) > 20);
        QVERIFY(qAbs(authorsDialog.left - organizacja.left - blanks(25)) <= 2);
        QVERIFY(qAbs(person.left - organizacja.left - blanks(6)) <= 2);
    }

    void reopeningShowsTheSame_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Autorzy") << "Autorzy";
        QTest::newRow("Aktualizacja") << "Aktualizacja";
        QTest::newRow("Info") << "Info";
    }

    void reopeningShowsTheSame() {
        QFETCH(QString, dialog);
        startWith({"Jan Kowalik", "Zofia Sowa"});
        toolkit::BorderlessDialog* window = open(dialog);
        auto snapshot = [window] {
            QStringList parts;
            // LabelButton is a QLabel too, so OK and the links are included. The OK of Autorzy
            // becomes "OK@108,328 81x25".
            for (QLabel* label : window->findChildren<QLabel*>()) {
                parts << label->text() + QLatin1Char('@') + QString::number(label->x()) +
                             QLatin1Char(',') + QString::number(label->y()) + QLatin1Char(' ') +
                             QString::number(label->width()) + QLatin1Char('x') +
                             QString::number(label->height());
            }
            return parts;
        };
        const QStringList first = snapshot();
        const QImage firstShot = window->grab().toImage();
        window->close();
        QVERIFY(!window->isVisible());
        // The program keeps one dialog object and shows it again, so anything left over from the
        // first opening would show up in the comparisons below.
        QCOMPARE(open(dialog), window);
        QVERIFY(window->isVisible());
        QCOMPARE(snapshot(), first);
        // The image also covers what the snapshot leaves out, such as colours and fonts.
        QCOMPARE(window->grab().toImage(), firstShot);
    }
};

// Creates the QApplication that the widgets need and runs the slots. As the class with Q_OBJECT is
// defined in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestInfo)
#include "tst_info.moc"
