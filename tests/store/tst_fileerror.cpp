// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/FileError.h"
#include "wording/StoreWording.h"

#include <QTest>

class TestFileError : public QObject {
    Q_OBJECT

private slots:
    // What Windows reports for a failed file call, as the user reads it.
    void windowsCodesGetTheirPolishReason_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("reason");
        // Reasons that several codes share are spelled once: 112 and 39 must both read as a full
        // disk, and 2, 3, 15 and 53 all as a missing file or folder.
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
        // Code 0 gets a reason of its own instead of the numbered Windows text used for codes
        // without a counterpart.
        QTest::newRow("no error recorded") << 0u << QStringLiteral("nieznany błąd systemu plików");
        // A code with no counterpart keeps its number, and is not read as an errno value.
        QTest::newRow("other code") << 1392u << QStringLiteral("błąd systemu Windows nr 1392");
        QTest::newRow("small other code") << 6u << QStringLiteral("błąd systemu Windows nr 6");
    }

    void windowsCodesGetTheirPolishReason() {
        QFETCH(uint, code);
        QFETCH(QString, reason);
        QCOMPARE(wording::reasonOf(store::errorNumberOfWindowsCode(code)), reason);
    }
};

QTEST_APPLESS_MAIN(TestFileError)
#include "tst_fileerror.moc"
