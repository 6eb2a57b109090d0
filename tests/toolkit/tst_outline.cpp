// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/LabelButton.h"
#include "toolkit/Outline.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using toolkit::LabelButton;
using toolkit::Outline;

namespace {

// Checks that an Outline draws a frame of the given pen width and nothing else, and that it stays
// out of the way of clicks and screen readers. The two colours differ clearly, so a pixel's colour
// tells whether the frame or the stage behind it shows there. Painting is checked on a grabbed
// image, while the click and accessibility tests use a window that is really shown.
const QColor Background(10, 200, 30);
const QColor Frame(220, 20, 40);

// A plain QWidget needs autoFillBackground to paint its palette's window colour itself. The
// parent, if given, owns the result; with nullptr the caller does.
QWidget* solid(QWidget* parent, const QColor& colour) {
    auto* widget = new QWidget(parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

} // namespace

class TestOutline : public QObject {
    Q_OBJECT

private slots:
    void paintsOnlyItsFrame_data();
    void paintsOnlyItsFrame();
    void clickReachesTheWidgetBeneath();
    void screenReadersPassItOver();
};

void TestOutline::paintsOnlyItsFrame_data() {
    QTest::addColumn<int>("penWidth");
    QTest::newRow("1 px") << 1;
    QTest::newRow("2 px") << 2;
    QTest::newRow("5 px") << 5;
}

void TestOutline::paintsOnlyItsFrame() {
    QFETCH(int, penWidth);

    QWidget* stage = solid(nullptr, Background);
    // The stage has no parent, so this deletes it at the end of the test, and the outline goes
    // with it as its child.
    const QScopedPointer<QWidget> owner(stage);
    stage->resize(100, 80);
    const QRect box(10, 15, 60, 40);
    auto* outline = new Outline(Frame, penWidth, stage);
    outline->setGeometry(box);

    const QImage image = stage->grab().toImage();
    // Also makes sure that one image pixel stands for one widget pixel, which the loop below
    // relies on.
    QCOMPARE(image.size(), stage->size());

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint point(x, y);
            const bool inBox = box.contains(point);
            // The box spans x 10 to 69 and y 15 to 54. With a pen of 5 the inside is x 15 to 64
            // and y 20 to 49, which must still show the background.
            const bool inInside =
                box.adjusted(penWidth, penWidth, -penWidth, -penWidth).contains(point);
            const QColor expected = inBox && !inInside ? Frame : Background;
            if (image.pixelColor(point) != expected) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixelColor(point).name(), expected.name())));
            }
        }
    }
}

void TestOutline::clickReachesTheWidgetBeneath() {
    QWidget window;
    window.resize(200, 120);
    auto* button = new LabelButton(&window);
    button->setGeometry(20, 20, 120, 60);
    auto* outline = new Outline(Frame, 3, &window);
    // Covers the whole button, so its centre lies beneath the outline's empty middle.
    outline->setGeometry(10, 10, 140, 80);
    outline->raise();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint centre = button->geometry().center();
    // childAt() would return the raised outline here if it took mouse events.
    QCOMPARE(window.childAt(centre), button);

    QSignalSpy clicked(button, &LabelButton::clicked);
    // Goes through the window so that Qt picks the receiver itself; sending it to the button
    // directly would prove nothing about the outline.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicked.count(), 1);
}

void TestOutline::screenReadersPassItOver() {
    QWidget window;
    auto* outline = new toolkit::Outline(Qt::white, 3, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(outline);
    QVERIFY(seen);
    // The window is on screen, so this state comes from how the outline presents itself and not
    // from being hidden.
    QVERIFY(seen->state().invisible);
    QVERIFY(!seen->state().focusable);
}

QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
