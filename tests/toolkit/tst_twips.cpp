// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Twips.h"

#include <QTest>

class TestTwips : public QObject {
    Q_OBJECT

private slots:
    void twipsToPixels_data();
    void twipsToPixels();
    void widthTwips_data();
    void widthTwips();
    void twipsRectConvertsEveryEdge();
};

void TestTwips::twipsToPixels_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");

    QTest::newRow("12000 at 96") << 12000 << 96.0 << 800;
    QTest::newRow("12000 at 120") << 12000 << 120.0 << 1000;
    QTest::newRow("15 at 96 is one pixel") << 15 << 96.0 << 1;
    QTest::newRow("zero") << 0 << 96.0 << 0;
}

void TestTwips::twipsToPixels() {
    QFETCH(int, twips);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(toolkit::twipsToPixels(twips, dpi), pixels);
    QCOMPARE(toolkit::pixelsToTwips(pixels, dpi), twips);
}

void TestTwips::widthTwips_data() {
    QTest::addColumn<int>("pixels");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("twips");

    QTest::newRow("800 px at 96") << 800 << 96.0 << 12000;
    QTest::newRow("799 px at 96") << 799 << 96.0 << 11985;
    QTest::newRow("800 px at 120") << 800 << 120.0 << 9600;
    QTest::newRow("1000 px at 120") << 1000 << 120.0 << 12000;
}

void TestTwips::widthTwips() {
    QFETCH(int, pixels);
    QFETCH(qreal, dpi);
    QFETCH(int, twips);
    const toolkit::ScreenMetrics metrics{pixels, dpi};
    QCOMPARE(metrics.widthTwips(), twips);
}

void TestTwips::twipsRectConvertsEveryEdge() {
    QCOMPARE(toolkit::twipsRect(1500, 750, 12000, 6000, 96.0), QRect(100, 50, 800, 400));
    QCOMPARE(toolkit::twipsRect(1440, 2880, 720, 360, 120.0), QRect(120, 240, 60, 30));
}

QTEST_APPLESS_MAIN(TestTwips)
#include "tst_twips.moc"
