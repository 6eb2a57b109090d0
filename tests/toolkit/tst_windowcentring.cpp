// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/WindowCentring.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// The centring of a window at its first showing, any window: it knows nothing of what the
// window holds.
class TestWindowCentring : public QObject {
    Q_OBJECT

private slots:
    void aWindowIsCentredAtItsFirstShowingOnly() {
        QWidget window;
        window.resize(300, 200);
        window.move(0, 0);
        new toolkit::WindowCentring(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint centre = window.screen()->availableGeometry().center();
        QVERIFY2((window.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));

        // Where the user puts it afterwards, it stays, shown again or not.
        window.move(10, 20);
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), QPoint(10, 20));
    }
};

QTEST_MAIN(TestWindowCentring)
#include "tst_windowcentring.moc"
