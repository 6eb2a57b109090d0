// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/LabelButton.h"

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
            QFAIL("unknown step");
        }
    }
}

} // namespace

class TestLabelButton : public QObject {
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void doubleClickThroughTheWindow();
    void mouseMoveIsAnsweredAndStopsAtTheButton();
};

void TestLabelButton::gestures_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");

    QTest::newRow("single click") << "PR" << 1 << 0;
    QTest::newRow("double click") << "PRDR" << 1 << 1;
    QTest::newRow("triple click") << "PRDRPR" << 2 << 1;
    QTest::newRow("two double clicks") << "PRDRPRDR" << 2 << 2;
    QTest::newRow("release outside") << "PO" << 0 << 0;
    QTest::newRow("double click released outside") << "PRDO" << 1 << 1;
    QTest::newRow("click after a double click released outside") << "PRDOPR" << 2 << 1;
    QTest::newRow("right button") << "pr" << 0 << 0;
    QTest::newRow("right click between left clicks") << "PRprPR" << 2 << 0;
}

void TestLabelButton::gestures() {
    QFETCH(QString, steps);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);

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
    const QPoint centre = button->geometry().center();

    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(doubleClicked.count(), 1);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestLabelButton::mouseMoveIsAnsweredAndStopsAtTheButton() {
    MoveCountingParent parent;
    parent.setMouseTracking(true);
    parent.resize(200, 100);
    auto* button = new LabelButton(&parent);
    button->setMouseTracking(true);
    button->setGeometry(20, 20, 80, 30);
    QSignalSpy moved(button, &LabelButton::mouseMoved);

    const QPoint local(10, 10);
    QMouseEvent move(QEvent::MouseMove, local, button->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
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
    QCOMPARE(parent.moves, 1);
    QCOMPARE(moved.count(), 1);
}

QTEST_MAIN(TestLabelButton)
#include "tst_labelbutton.moc"
