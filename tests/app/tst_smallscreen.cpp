// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// A screen the windows do not fit at its DPI: the test screen at 150 % (QT_FONT_DPI=144, set
// before the application starts). Every window is laid out smaller, at one DPI for all, so
// that each keeps its proportions and lies inside the screen's available area when shown.
#include "app/SplashWindow.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

const QStringList Sample =
    ProgramFixture::database({{"Żubr", "Ssak."}, {"Dąb", "Drzewo."}}, {"Anna Kowal"});

// Whether the size is the twips' size at the DPI, to the rounding of a pixel.
bool sizedAt(QSize size, QSize twips, qreal dpi) {
    const auto near = [dpi](int pixels, int t) {
        return std::abs(pixels - t * dpi / toolkit::TwipsPerInch) <= 1.0;
    };
    return near(size.width(), twips.width()) && near(size.height(), twips.height());
}

// The one-line labels of the window whose text is wider than they are, as "name: needed > width".
QString labelsTooNarrow(const QWidget* window) {
    QStringList narrow;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->wordWrap() || label->text().contains('\n') ||
            !label->isVisibleTo(window)) {
            continue;
        }
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        if (needed > label->width()) {
            narrow << QStringLiteral("%1 „%2”: %3 > %4")
                          .arg(label->objectName(), label->text())
                          .arg(needed)
                          .arg(label->width());
        }
    }
    return narrow.join(QStringLiteral("; "));
}

QString describe(const QRect& r) {
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x() < 0 ? "" : "+")
        .arg(r.x())
        .arg(r.y() < 0 ? "" : "+")
        .arg(r.y());
}

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    qreal m_dpi = 0; // the DPI the main window was laid out at

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void init() {
        f = std::make_unique<ProgramFixture>(Sample);
        QVERIFY(f->start());
        QVERIFY(!f->program().ended()); // a screen this wide is never refused
        QVERIFY(f->mainWindow().isVisible());
        // The main window's form is 11910 twips wide; the DPI it shows is the layout's.
        m_dpi = ui::form(f->mainWindow())->width() * toolkit::TwipsPerInch / 11910;
    }

    void cleanup() { f.reset(); }

    void theMainWindowIsLaidOutSmallerAndFits() {
        // At the screen's own DPI the window would not fit; it is laid out smaller.
        const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        QVERIFY(toolkit::twipsToPixels(9000, dpi) > available().height());
        QVERIFY2(m_dpi < dpi, qPrintable(QString::number(m_dpi)));
        QVERIFY(sizedAt(ui::form(f->mainWindow())->size(), {11910, 8340}, m_dpi));
        const QRect frame = f->mainWindow().frameGeometry();
        QVERIFY2(available().contains(frame),
                 qPrintable(describe(frame) + QStringLiteral(" on ") + describe(available())));
        // The splash is laid out at the same DPI.
        QVERIFY(sizedAt(f->splashWindow().size(), {4500, 1800}, m_dpi));
        // The texts shrink with their controls.
        QVERIFY2(labelsTooNarrow(&f->mainWindow()).isEmpty(),
                 qPrintable(labelsTooNarrow(&f->mainWindow())));
    }

    void eachDialogKeepsItsProportionsAndFits_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("twips");
        QTest::newRow("Nowe hasło") << "mnuNowe"
                                    << "NoweHaslo" << QSize(4575, 6990);
        QTest::newRow("Popraw hasło") << "mnuPopraw"
                                      << "PoprawHaslo" << QSize(4575, 6990);
        QTest::newRow("Z pliku") << "mnuZpliku"
                                 << "Message" << QSize(4560, 5430);
        QTest::newRow("Szukaj w opisach") << "mnuSzukaj"
                                          << "SzukajWOpisach" << QSize(7500, 6300);
        QTest::newRow("Autorzy haseł") << "mnuAutorzyhasel"
                                       << "Autorzy" << QSize(4575, 5430);
        QTest::newRow("Aktualizacja") << "mnuAktualizacja"
                                      << "Aktualizacja" << QSize(5310, 3210);
        QTest::newRow("Info") << "mnuInfo"
                              << "Info" << QSize(4110, 7590);
    }

    void eachDialogKeepsItsProportionsAndFits() {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QSize, twips);
        QVERIFY(ui::list(f->mainWindow())->chooseRow(0)); // Popraw hasło corrects the chosen entry
        QAction* item = f->mainWindow().findChild<QAction*>(action);
        QVERIFY(item);
        item->trigger();
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == dialog && top->isVisible()) {
                window = top;
            }
        }
        QVERIFY2(window, qPrintable(dialog));
        QVERIFY2(
            sizedAt(window->size(), twips, m_dpi),
            qPrintable(describe(window->geometry()) + QStringLiteral(" at %1 dpi").arg(m_dpi)));
        QVERIFY2(available().contains(window->frameGeometry()),
                 qPrintable(describe(window->frameGeometry()) + QStringLiteral(" on ") +
                            describe(available())));
        QVERIFY2(labelsTooNarrow(window).isEmpty(), qPrintable(labelsTooNarrow(window)));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
    }
};

int main(int argc, char** argv) {
    qputenv("QT_FONT_DPI", "144");
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
