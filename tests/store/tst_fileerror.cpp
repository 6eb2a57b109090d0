// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"
#include "store/CodePage.h"
#include "store/FileError.h"
#include "store/StoreError.h"
#include "tools/kvx/Reasons.h"

#include <QTest>

#include <cerrno>

class TestFileError : public QObject {
    Q_OBJECT

private slots:
    // What Windows reports for a failed file call, as the user reads it.
    void windowsCodesGetTheirPolishReason_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("reason");
        const QString full = QStringLiteral("brak miejsca na dysku");
        const QString denied = QStringLiteral("brak uprawnień");
        const QString busy = QStringLiteral("plik jest zajęty przez inny program");
        const QString missing = QStringLiteral("plik lub folder nie istnieje");
        QTest::newRow("disk full") << 112u << full;
        QTest::newRow("handle disk full") << 39u << full;
        QTest::newRow("quota") << 1295u
                               << QStringLiteral("przekroczono przydział miejsca na dysku");
        QTest::newRow("access denied") << 5u << denied;
        QTest::newRow("network access denied") << 65u << denied;
        QTest::newRow("sharing violation") << 32u << busy;
        QTest::newRow("lock violation") << 33u << busy;
        QTest::newRow("mapped by another program") << 1224u << busy;
        QTest::newRow("file not found") << 2u << missing;
        QTest::newRow("path not found") << 3u << missing;
        QTest::newRow("no such drive") << 15u << missing;
        QTest::newRow("network path gone") << 53u << missing;
        QTest::newRow("write protected") << 19u << QStringLiteral("dysk jest tylko do odczytu");
        QTest::newRow("device not ready")
            << 21u << QStringLiteral("błąd odczytu lub zapisu na dysku");
        QTest::newRow("CRC error") << 23u << QStringLiteral("błąd odczytu lub zapisu na dysku");
        QTest::newRow("too many open files")
            << 4u << QStringLiteral("otwartych jest zbyt wiele plików");
        QTest::newRow("no error recorded") << 0u << QStringLiteral("nieznany błąd systemu plików");
        // A code with no counterpart keeps its number, and is not read as an errno value.
        QTest::newRow("other code") << 1392u << QStringLiteral("błąd systemu Windows nr 1392");
        QTest::newRow("small other code") << 6u << QStringLiteral("błąd systemu Windows nr 6");
    }

    void windowsCodesGetTheirPolishReason() {
        QFETCH(uint, code);
        QFETCH(QString, reason);
        QCOMPARE(model::reasonOf(store::errorNumberOfWindowsCode(code)), reason);
    }

    // korvalen-kvx keeps its own copy of the program's words for what the store reports; each
    // says it as the program does.
    void failuresAreWordedAsTheProgramWordsThem() {
        // Windows codes come as their negatives, an exceeded quota (1295) among them.
        for (int errorNumber = -1400; errorNumber <= 200; ++errorNumber) {
            QCOMPARE(kvx::polishReason(errorNumber), model::reasonOf(errorNumber));
        }
        for (const store::FileType found :
             {store::FileType::Regular, store::FileType::Folder, store::FileType::Fifo,
              store::FileType::Device, store::FileType::Socket, store::FileType::Other}) {
            store::StoreError unreadable(store::StoreError::Cause::CannotRead);
            unreadable.file = QStringLiteral("inne.kvx");
            unreadable.fault = {EIO, found};
            QCOMPARE(QStringLiteral("Nie można odczytać pliku „inne.kvx”: %1.")
                         .arg(kvx::polishReason(unreadable.fault)),
                     model::messageOf(unreadable));
        }
        for (const QString& text :
             {QStringLiteral("Liczba π."), QStringLiteral("Kropka˙"), QStringLiteral("Ann\x07"),
              QStringLiteral("Odwr\u202Eotne"), QStringLiteral("Bez\u200Bodstępu"),
              QStringLiteral("Москва"), QStringLiteral("Uśmiech \U0001F600")}) {
            const auto problem = store::findUnstorable(text);
            QVERIFY2(problem, qPrintable(text));
            QCOMPARE(kvx::describeProblem(*problem), model::describe(*problem));
        }
        store::StoreError unavailable(store::StoreError::Cause::LockUnavailable);
        unavailable.file = QStringLiteral("/srv/korvalen");
        unavailable.fault.errorNumber = ENOLCK;
        store::StoreError elsewhere(store::StoreError::Cause::LockBusy);
        elsewhere.file = QStringLiteral("/srv/korvalen/.dane.kvx.lock");
        elsewhere.host = QStringLiteral("pracownia-2.example");
        elsewhere.user = QStringLiteral("ola");
        elsewhere.sinceMs = 1'798'000'000'000;
        store::StoreError here = elsewhere;
        here.holderHere = true;
        here.process = 4242;
        store::StoreError obstacle(store::StoreError::Cause::LockObstacle);
        obstacle.file = elsewhere.file;
        store::StoreError folderObstacle = obstacle;
        folderObstacle.fault.found = store::FileType::Folder;
        for (const store::StoreError& failure :
             {store::StoreError(store::StoreError::Cause::LockBusy), elsewhere, here, obstacle,
              folderObstacle, unavailable}) {
            QCOMPARE(kvx::lockRefusal(failure), model::messageOf(failure));
        }
    }
};

QTEST_APPLESS_MAIN(TestFileError)
#include "tst_fileerror.moc"
