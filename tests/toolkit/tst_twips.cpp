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
    void fittingDpi_data();
    void fittingDpi();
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

// The DPI a layout of 12000 x 9000 twips fits the available area at: the screen's own where
// it fits, else the most at which both the width and the height fit.
void TestTwips::fittingDpi_data() {
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<qreal>("fitting");

    QTest::newRow("800x600 at 96: fits exactly") << 96.0 << QSize(800, 600) << 96.0;
    QTest::newRow("1024x768 at 96") << 96.0 << QSize(1024, 768) << 96.0;
    QTest::newRow("1920x1080 at 144") << 144.0 << QSize(1920, 1080) << 144.0;
    QTest::newRow("1366x768 at 144: the height decides") << 144.0 << QSize(1366, 768) << 122.88;
    QTest::newRow("1024x768 at 144: the width decides") << 144.0 << QSize(1024, 768) << 122.88;
    QTest::newRow("1920x1080 at 192") << 192.0 << QSize(1920, 1080) << 172.8;
    QTest::newRow("a panel takes 40 px of 800x600") << 96.0 << QSize(800, 560) << 89.6;
    QTest::newRow("no area known") << 144.0 << QSize() << 144.0;
}

void TestTwips::fittingDpi() {
    QFETCH(qreal, dpi);
    QFETCH(QSize, area);
    QFETCH(qreal, fitting);
    QCOMPARE(toolkit::fittingDpi(dpi, area), fitting);
}

void TestTwips::twipsRectConvertsEveryEdge() {
    QCOMPARE(toolkit::twipsRect(1500, 750, 12000, 6000, 96.0), QRect(100, 50, 800, 400));
    QCOMPARE(toolkit::twipsRect(1440, 2880, 720, 360, 120.0), QRect(120, 240, 60, 30));
}

QTEST_APPLESS_MAIN(TestTwips)
#include "tst_twips.moc"
