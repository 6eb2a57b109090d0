// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using toolkit::LabelButton;

namespace {

// Counts the mouse moves that reach it, whether from its children or its own.
class MoveCountingParent : public QWidget {
public:
    int moves = 0;

protected:
    // Qt hands a mouse event that a child ignores on to its parent, which is how a child's move
    // gets counted here. Accepting it stops it from travelling further up.
    void mouseMoveEvent(QMouseEvent* event) override {
        ++moves;
        event->accept();
    }
};

// Plays a gesture of one-letter steps on the button, as the widget itself receives them:
// P press, R release, D the second press of a double click, O release outside the widget,
// p/r the right button's press and release.
void play(LabelButton& button, const QString& steps) {
    const QPoint inside = button.rect().center();
    // Lies 20 pixels beyond the bottom right corner. The release is still addressed to the button,
    // as happens when a pressed widget holds the mouse.
    const QPoint outside(button.width() + 20, button.height() + 20);
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case 'P':
            QTest::mousePress(&button, Qt::LeftButton, {}, inside);
            break;
        case 'R':
            QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
            break;
        case 'D':
            // On a widget this sends the double-click event alone, without a release, so a D step
            // needs an R or O after it to complete the gesture.
            QTest::mouseDClick(&button, Qt::LeftButton, {}, inside);
            break;
        case 'O':
            QTest::mouseRelease(&button, Qt::LeftButton, {}, outside);
            break;
        case 'p':
            QTest::mousePress(&button, Qt::RightButton, {}, inside);
            break;
        case 'r':
            QTest::mouseRelease(&button, Qt::RightButton, {}, inside);
            break;
        default:
            // QFAIL returns from play() only: the test is marked as failed, but the calling
            // function carries on with its own checks.
            QFAIL("unknown step");
        }
    }
}

} // namespace

// Checks how a LabelButton turns mouse, key and accessibility input into its signals, and how its
// kind decides focus and role. Each slot ending in _data fills a table, and Qt Test then runs the
// slot of the same name once per row. Some tests send events straight to an unshown button, while
// those about focus or real delivery show a window first and wait for it.
class TestLabelButton : public QObject {
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void doubleClickThroughTheWindow();
    void mouseMoveIsAnsweredAndStopsAtTheButton();
    void keysPress_data();
    void keysPress();
    void tabReachesItAndAClickLeavesTheFocus();
    void focusMarkIsADottedRectangleInsideTheOutline();
    void screenReadersSeeItsKindNameAndPress_data();
    void screenReadersSeeItsKindNameAndPress();
};

// The release that ends a double click must not count as a click of its own. In "PRDR" the first R
// gives click 1, D belongs to double click 1 and the last R adds nothing; "PRDRPR" then adds an
// ordinary click, making 2 and 1.
void TestLabelButton::gestures_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");

    QTest::newRow("single click") << "PR" << 1 << 0;
    QTest::newRow("double click") << "PRDR" << 1 << 1;
    QTest::newRow("triple click") << "PRDRPR" << 2 << 1;
    QTest::newRow("two double clicks") << "PRDRPRDR" << 2 << 2;
    QTest::newRow("release outside") << "PO" << 0 << 0;
    // The double click counts even though its release falls outside; the only click comes from the
    // first P and R.
    QTest::newRow("double click released outside") << "PRDO" << 1 << 1;
    // Guards against state left over from the outside release: the P and R that follow must count
    // as a full click, giving 2.
    QTest::newRow("click after a double click released outside") << "PRDOPR" << 2 << 1;
    QTest::newRow("right button") << "pr" << 0 << 0;
    // A right click in between must neither add a click nor disturb the left button's next one.
    QTest::newRow("right click between left clicks") << "PRprPR" << 2 << 0;
}

void TestLabelButton::gestures() {
    QFETCH(QString, steps);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);

    // The button is never shown, since play() addresses its events to the widget itself.
    LabelButton button;
    button.resize(80, 30);
    QSignalSpy clicked(&button, &LabelButton::clicked);
    QSignalSpy doubleClicked(&button, &LabelButton::doubleClicked);

    play(button, steps);

    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(doubleClicked.count(), doubleClicks);
}

void TestLabelButton::doubleClickThroughTheWindow() {
    // The way a real double click arrives: press, release, press, double click, release.
    QWidget window;
    window.resize(200, 100);
    auto* button = new LabelButton(&window);
    button->setGeometry(20, 20, 80, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy clicked(button, &LabelButton::clicked);
    QSignalSpy doubleClicked(button, &LabelButton::doubleClicked);
    // A child's geometry is in its parent's coordinates, so this point can be used directly as a
    // position in the window.
    const QPoint centre = button->geometry().center();

    // Aimed at a window, this call sends the whole sequence of presses and releases, unlike the
    // widget form that play() uses, and Qt works out the double click itself.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(doubleClicked.count(), 1);

    // The spies keep their totals, so one plain click takes clicked from 1 to 2 and must leave
    // doubleClicked at 1.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestLabelButton::mouseMoveIsAnsweredAndStopsAtTheButton() {
    MoveCountingParent parent;
    // Qt delivers moves with no button held only to widgets that track the mouse. Without this the
    // parent's count would stay at 0 whatever the button did, and the check below would prove
    // nothing.
    parent.setMouseTracking(true);
    parent.resize(200, 100);
    auto* button = new LabelButton(&parent);
    button->setMouseTracking(true);
    button->setGeometry(20, 20, 80, 30);
    QSignalSpy moved(button, &LabelButton::mouseMoved);

    const QPoint local(10, 10);
    QMouseEvent move(QEvent::MouseMove, local, button->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns and offers an ignored mouse event to the parent. One
    // mouseMoved with no move at the parent therefore shows that the button accepted the event.
    QApplication::sendEvent(button, &move);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(parent.moves, 0);

    // A plain label in the same place passes its moves on to the parent.
    auto* plain = new QLabel(&parent);
    plain->setMouseTracking(true);
    plain->setGeometry(20, 60, 80, 30);
    QMouseEvent plainMove(QEvent::MouseMove, local, plain->mapToGlobal(local), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plain, &plainMove);
    // The control case: the parent's counter does work, so the 0 seen earlier was the button's
    // doing. The button's own count must not change.
    QCOMPARE(parent.moves, 1);
    QCOMPARE(moved.count(), 1);
}

// Kind, key and modifiers travel through the table as int and are cast back in keysPress().
void TestLabelButton::keysPress_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    const int button = int(LabelButton::Kind::Button);
    const int link = int(LabelButton::Kind::Link);
    const int picture = int(LabelButton::Kind::Picture);
    QTest::newRow("Space") << button << int(Qt::Key_Space) << 0 << false << true << 1;
    QTest::newRow("Return") << button << int(Qt::Key_Return) << 0 << false << true << 1;
    // Keypad Enter arrives with the keypad modifier set, so that modifier must not block the press
    // the way Ctrl does below.
    QTest::newRow("keypad Enter") << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << false << true << 1;
    QTest::newRow("a link's Return") << link << int(Qt::Key_Return) << 0 << false << true << 1;
    QTest::newRow("a link's Space") << link << int(Qt::Key_Space) << 0 << false << true << 1;
    // The row sends only the auto-repeated event, not the first press, hence 0 clicks.
    QTest::newRow("a held key presses once")
        << button << int(Qt::Key_Space) << 0 << true << true << 0;
    QTest::newRow("Ctrl+Return is not its key")
        << button << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << true << 0;
    QTest::newRow("a letter") << button << int(Qt::Key_A) << 0 << false << true << 0;
    // A picture shares the class but is not operated by keys, so even Space gives nothing.
    QTest::newRow("a picture") << picture << int(Qt::Key_Space) << 0 << false << true << 0;
    QTest::newRow("disabled") << button << int(Qt::Key_Return) << 0 << false << false << 0;
}

void TestLabelButton::keysPress() {
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    LabelButton button;
    button.setKind(LabelButton::Kind(kind));
    button.setEnabled(enabled);
    QSignalSpy clicked(&button, &LabelButton::clicked);
    // Sent straight to the button, so neither a window nor the focus is needed, and the disabled
    // row still gets its event delivered.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
    QApplication::sendEvent(&button, &press);
    QCOMPARE(clicked.count(), clicks);
}

void TestLabelButton::tabReachesItAndAClickLeavesTheFocus() {
    QWidget window;
    window.resize(300, 100);
    auto* field = new QLabel(&window); // takes no focus
    field->setGeometry(0, 0, 10, 10);
    auto* picture = new LabelButton(&window);
    auto* ok = toolkit::makeButtonLabel(QStringLiteral("OK"), &window);
    auto* link = toolkit::makeLinkLabel(QStringLiteral("www"), &window);
    picture->setGeometry(10, 10, 50, 30);
    ok->setGeometry(70, 10, 80, 25);
    link->setGeometry(160, 10, 80, 25);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks below would fail without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
    QCOMPARE(ok->focusPolicy(), Qt::TabFocus);
    QCOMPARE(link->focusPolicy(), Qt::TabFocus);
    ok->setFocus(Qt::TabFocusReason);
    QVERIFY(ok->hasFocus());
    // Tab order follows creation: field, picture, ok, link. Tab moves from ok to link, then wraps
    // round past field and picture, which take no focus, back to ok.
    QTest::keyClick(ok, Qt::Key_Tab);
    QVERIFY(link->hasFocus());
    QTest::keyClick(link, Qt::Key_Tab);
    QVERIFY(ok->hasFocus()); // the picture is passed over

    // A click presses it and leaves the focus where it was.
    QSignalSpy clicked(link, &LabelButton::clicked);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(ok->hasFocus());
}

void TestLabelButton::focusMarkIsADottedRectangleInsideTheOutline() {
    QWidget window;
    window.resize(200, 100);
    auto* ok = toolkit::makeButtonLabel(QStringLiteral("OK"), &window);
    // At 81 by 25 the last column is 80 and the last row 24. A mark 3 pixels in from each edge
    // therefore ends at (77, 21). Both spans, 74 and 18, are even, so the dots starting lit at (3,
    // 3) are lit again at that far corner. Changing the size changes the expected pixels.
    ok->setGeometry(10, 10, 81, 25);
    auto* other = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), &window);
    other->setGeometry(100, 10, 81, 25);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Puts the focus on the other button first, so that the picture without the mark is taken
    // while ok surely lacks the focus.
    other->setFocus(Qt::TabFocusReason);
    const QImage without = ok->grab().toImage();
    ok->setFocus(Qt::TabFocusReason);
    QVERIFY(ok->hasFocus());
    const QImage with = ok->grab().toImage();

    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // The outline stays as it was; two pixels inside it a dotted line runs round, one pixel
    // lit and one dark, from the corner (3, 3) to (77, 21).
    QCOMPARE(with.pixelColor(0, 0), white);
    QCOMPARE(without.pixelColor(0, 0), white);
    // Samples the first eleven pixels of the top edge: 3, 5, 7, 9, 11 and 13 are white with the
    // focus, and all of them are black without it.
    for (int x = 3; x <= 13; ++x) {
        QCOMPARE(with.pixelColor(x, 3), (x - 3) % 2 == 0 ? white : black);
        QCOMPARE(without.pixelColor(x, 3), black);
    }
    for (int y = 3; y <= 21; ++y) {
        QCOMPARE(with.pixelColor(3, y), (y - 3) % 2 == 0 ? white : black);
    }
    // The neighbours just outside the mark stay dark, which shows that the line is one pixel wide
    // and ends at its corner.
    QCOMPARE(with.pixelColor(2, 3), black);
    QCOMPARE(with.pixelColor(77, 21), white);
    QCOMPARE(with.pixelColor(78, 22), black);

    // Losing the focus takes the mark away again.
    other->setFocus(Qt::TabFocusReason);
    // Compares whole images, so a leftover dot anywhere on the button would fail.
    QCOMPARE(ok->grab().toImage(), without);
}

void TestLabelButton::screenReadersSeeItsKindNameAndPress_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name"); // set as the accessible name, when not empty
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("pressable");

    const int button = int(LabelButton::Kind::Button);
    const int link = int(LabelButton::Kind::Link);
    const int picture = int(LabelButton::Kind::Picture);
    // With no accessible name set, the caption is what is heard.
    QTest::newRow("button by its caption")
        << button << "OK" << QString() << int(QAccessible::Button) << "OK" << true;
    QTest::newRow("button by its name")
        << button << QString() << QStringLiteral("Następne hasło") << int(QAccessible::Button)
        << QStringLiteral("Następne hasło") << true;
    // When both are present, the accessible name wins over the caption.
    QTest::newRow("link") << link << "www.korvalen.example" << QStringLiteral("Strona wydawcy")
                          << int(QAccessible::Link) << QStringLiteral("Strona wydawcy") << true;
    // A picture reports itself as plain text and offers no press.
    QTest::newRow("text") << picture << "tekst" << QString() << int(QAccessible::StaticText)
                          << "tekst" << false;
}

void TestLabelButton::screenReadersSeeItsKindNameAndPress() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, heard);
    QFETCH(bool, pressable);

    QWidget window;
    auto* label = new LabelButton(&window);
    label->setKind(LabelButton::Kind(kind));
    label->setText(caption);
    label->setAccessibleName(name);
    QSignalSpy clicked(label, &LabelButton::clicked);

    // Qt keeps the returned interface in its own cache, so the test must not delete it.
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(label);
    QVERIFY(seen);
    QCOMPARE(int(seen->role()), role);
    QCOMPARE(seen->text(QAccessible::Name), heard);
    QAccessibleActionInterface* actions = seen->actionInterface();
    // Required for every kind: a picture has an action interface too, only without the press
    // action.
    QVERIFY(actions);
    const QString press = QAccessibleActionInterface::pressAction();
    QCOMPARE(actions->actionNames().contains(press), pressable);
    QCOMPARE(seen->state().focusable, pressable);
    if (pressable) {
        // Press must come first among the actions, not merely be present.
        QCOMPARE(actions->actionNames().first(), press);
        QCOMPARE(actions->localizedActionName(press), QStringLiteral("Naciśnij"));
        // The click must be emitted before doAction returns, as the count is read right away
        // without running the event loop.
        actions->doAction(press);
        QCOMPARE(clicked.count(), 1);
    }
}

// QTEST_MAIN supplies the QApplication that widgets need before the tests run.
QTEST_MAIN(TestLabelButton)
#include "tst_labelbutton.moc"
