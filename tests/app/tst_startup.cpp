// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/ZorStart.h"
#include "main_window/Zor.h"
#include "support/ProgramFixture.h"
#include "toolkit/SimpleComboBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using toolkit::MessageButtons;
using toolkit::MessageIcon;

namespace {

const QStringList Sample = ProgramFixture::database({{"Wisła", "Najdłuższa rzeka Polski."},
                                                     {"Bałtyk", "Morze."},
                                                     {"Łódź", "Miasto."},
                                                     {"Żubr", "Ssak."}},
                                                    {"Anna Kowal", "Jan Zając"});

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startUpLoadsAndHandsOver() {
        ProgramFixture f(Sample);
        QVERIFY(f.start());
        QVERIFY(!f.program().ended());
        Zor& zor = f.zor();
        QVERIFY(zor.isVisible());
        QVERIFY(zor.isEnabled());
        QCOMPARE(zor.windowTitle(), QStringLiteral("Korvalen 1.0"));
        QVERIFY(!f.zorStart().isVisible()); // hidden, still there
        QVERIFY(!f.zorStart().Timer->isActive());
        QCOMPARE(zor.LblHasel->text(), QStringLiteral("haseł:  4"));
        QCOMPARE(zor.List->ListCount(), 4);
        QCOMPARE(zor.List->List(0), QStringLiteral("Bałtyk"));
        QCOMPARE(zor.List->List(3), QStringLiteral("Żubr"));
        QCOMPARE(zor.List->ListIndex(), -1);
        QVERIFY(zor.Text->toPlainText().isEmpty());
        QCOMPARE(zor.List->text(), QString());
        QCOMPARE(f.program().store().tables().AuthorCount, 2);
        QVERIFY(!QFile::exists(f.path("hasla.xxx")));
        QVERIFY(f.messages.shown.isEmpty());

        // The timer's work is done once: nothing is loaded a second time.
        QTest::qWait(50);
        QCOMPARE(zor.List->ListCount(), 4);
    }

    void mainWindowIsCreatedFirstAndTheMusicStartsBeforeTheCheck() {
        ProgramFixture f(Sample);
        f.screen = {640, 96.0};
        QVERIFY(f.start());
        QVERIFY(f.player);
        QCOMPARE(f.player->fileName, f.path("probe.mid"));
        // Started before the refusal, stopped with the end of the program.
        QCOMPARE(f.player->commands, (QStringList{"open", "play", "pause"}));
        QCOMPARE(f.zor().widthTwips(), 12000);
        QCOMPARE(f.zor().heightTwips(), 9000);
    }

    void screenCheck_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<bool>("refused");
        QTest::newRow("800 px at 96 dpi") << 800 << 96.0 << false;
        QTest::newRow("799 px at 96 dpi") << 799 << 96.0 << true;
        QTest::newRow("800 px at 120 dpi") << 800 << 120.0 << true;
        QTest::newRow("1000 px at 120 dpi") << 1000 << 120.0 << false;
    }

    void screenCheck() {
        QFETCH(int, pixels);
        QFETCH(qreal, dpi);
        QFETCH(bool, refused);
        ProgramFixture f(Sample);
        const QByteArray before = f.databaseBytes();
        f.screen = {pixels, dpi};
        QVERIFY(f.start());
        QCOMPARE(f.program().ended(), refused);
        if (!refused) {
            QVERIFY(f.messages.shown.isEmpty());
            QVERIFY(f.zor().isVisible());
            return;
        }
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Korvalen 1.0"));
        QCOMPARE(box.text, QStringLiteral("Ten program wymaga rozdzielczości 800x600."));
        QCOMPARE(box.icon, MessageIcon::None);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.quitCodes, QList<int>{1});
        QVERIFY(!f.zor().isVisible());
        QCOMPARE(f.zor().List->ListCount(), 0); // nothing was loaded
        QTest::qWait(20);
        QVERIFY(!f.zor().isVisible());
        QCOMPARE(f.databaseBytes(), before);
    }

    void missingDatabaseStartsEmpty() {
        ProgramFixture f;
        QVERIFY(QFile::remove(f.path("dane.kvx")));
        QVERIFY(f.start());
        QVERIFY(!f.program().ended());
        QCOMPARE(f.zor().LblHasel->text(), QStringLiteral("haseł:  0"));
        QCOMPARE(f.zor().List->ListCount(), 0);
        QVERIFY(!QFile::exists(f.path("dane.kvx"))); // nothing is written just by reading
    }

    void unreadableDatabaseIsReportedAndLeftAlone_data() {
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short")
            << QStringList{"Ann", "", "Oak"} << QStringLiteral("w połowie rekordu");
        QStringList tooMany;
        for (int i = 0; i < 101; ++i) {
            tooMany << QStringLiteral("Autor %1").arg(i) << QString();
        }
        QTest::newRow("101 authors") << tooMany << QStringLiteral("101 autorów");
    }

    void unreadableDatabaseIsReportedAndLeftAlone() {
        QFETCH(QStringList, plain);
        QFETCH(QString, reason);
        ProgramFixture f(plain);
        const QByteArray before = f.databaseBytes();
        QVERIFY(f.start());
        QVERIFY(f.program().ended());
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("Nie można wczytać bazy haseł.")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QVERIFY(!f.zor().isVisible());
        QCOMPARE(f.databaseBytes(), before);
        QCOMPARE(QDir(f.path(".")).entryList(QDir::Files), QStringList{"dane.kvx"});
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
