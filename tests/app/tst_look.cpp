// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/CorrectEntryDialog.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "search/SearchDialog.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <QTest>

// What the program's windows look like where they are white on black.
class TestLook : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;

    // Opens a window through its menu command, as the user does.
    QWidget* open(const QString& which) {
        app::Program& p = f->program();
        main_window::MainWindow& mainWindow = f->mainWindow();
        if (which == QLatin1String("main")) {
            return &mainWindow;
        }
        if (which == QLatin1String("new entry")) {
            ui::newEntryAction(mainWindow)->trigger();
            return &p.newEntryDialog();
        }
        if (which == QLatin1String("correction")) {
            ui::list(mainWindow)->chooseRow(0);
            ui::correctAction(mainWindow)->trigger();
            return &p.correctEntryDialog();
        }
        if (which == QLatin1String("import")) {
            ui::importAction(mainWindow)->trigger();
            return &p.importDialog();
        }
        ui::searchAction(mainWindow)->trigger();
        return &p.searchDialog();
    }

private slots:
    void cleanup() { f.reset(); }

    // Every scroll bar of a window shows where in its list one is: at half the list, a good
    // part of the bar (the handle) is drawn well brighter than the black around it, and a good
    // part (the track) stays dark.
    void scrollBarHandlesShowOnBlack_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("lists");
        QTest::newRow("main window") << "main" << QStringList{"List", "Text"};
        QTest::newRow("new entry") << "new entry" << QStringList{"Opis"};
        QTest::newRow("correction") << "correction" << QStringList{"Opis"};
        QTest::newRow("import") << "import" << QStringList{"File"};
        QTest::newRow("search") << "search" << QStringList{"Wyniki"};
    }
    void scrollBarHandlesShowOnBlack() {
        QFETCH(QString, window);
        QFETCH(QStringList, lists);
        // More rows than any of the lists shows at once.
        QList<QPair<QString, QString>> entries;
        QStringList authors;
        for (int i = 0; i < 60; ++i) {
            entries.append({QStringLiteral("Hasło %1").arg(i), QStringLiteral("Opis %1.").arg(i)});
            authors << QStringLiteral("Autor %1").arg(i);
        }
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(entries, authors));
        for (int i = 0; i < 60; ++i) {
            QFile other(f->path(QStringLiteral("inny%1.kvx").arg(i)));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        QVERIFY(f->start());
        QWidget* shown = open(window);
        QVERIFY(shown->isVisible());
        QStringList checked;
        for (QScrollBar* bar : shown->findChildren<QScrollBar*>()) {
            if (!bar->isVisibleTo(shown)) {
                continue;
            }
            // The list or field the bar belongs to.
            static const QStringList named = {"List", "Text", "Opis", "Autorzy", "File", "Wyniki"};
            QObject* owner = bar->parent();
            while (owner && !named.contains(owner->objectName())) {
                owner = owner->parent();
            }
            QVERIFY(owner);
            bar->setRange(0, 1);
            bar->setPageStep(1);
            bar->setValue(0);
            // Between the arrows, which are as long as the bar is wide.
            QVERIFY(bar->orientation() == Qt::Vertical);
            const QImage whole = bar->grab().toImage();
            const QImage image =
                whole.copy(0, whole.width(), whole.width(), whole.height() - 2 * whole.width());
            if (image.height() < 10) {
                // Autorzy, two rows high: its bar has room for its arrows only.
                QCOMPARE(owner->objectName(), QStringLiteral("Autorzy"));
                continue;
            }
            int bright = 0;
            int dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const int grey = qGray(image.pixel(x, y));
                    bright += grey >= 0x70 ? 1 : 0;
                    dark += grey <= 0x40 ? 1 : 0;
                }
            }
            const double pixels = double(image.width() * image.height());
            QVERIFY2(bright >= 0.2 * pixels && dark >= 0.2 * pixels,
                     qPrintable(QStringLiteral("%1: %2 bright, %3 dark of %4")
                                    .arg(owner->objectName())
                                    .arg(bright)
                                    .arg(dark)
                                    .arg(pixels)));
            checked << owner->objectName();
        }
        checked.removeDuplicates();
        checked.sort();
        lists.sort();
        QCOMPARE(checked, lists);
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
