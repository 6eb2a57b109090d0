// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// A program folder on a small filesystem that fills up during a save, and on one that is
// read-only: every save fails with a Polish message, dane.kvx stays byte-identical and the
// screen shows what the disk holds.
#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/NeedsRoot.h"
#include "support/ProgramFixture.h"
#include "toolkit/LabelButton.h"
#include "toolkit/SimpleComboBox.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// True only when the program ended by itself within ten seconds with exit code 0. A program that
// cannot be started, crashes or takes longer counts as a failure, so callers need no separate
// checks.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Space an ordinary user may still take, in bytes: f_bavail counts blocks of f_frsize bytes. The
// result is -1 when the folder cannot be queried, which also ends the loop in fillUpTo.
qint64 freeBytes(const QString& folder) {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0) {
        return -1;
    }
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

// The padding of 150 letters makes each entry roughly 190 bytes, so 300 of them outgrow the space
// left by the fill. The count is repeated in the label checks below, "haseł:  300", and has to
// change together with them.
QList<QPair<QString, QString>> manyEntries() {
    QList<QPair<QString, QString>> entries;
    for (int i = 1; i <= 300; ++i) {
        entries.append(
            {QStringLiteral("Hasło %1").arg(i),
             QStringLiteral("Opis hasła numer %1, ").arg(i) + QString(150, QLatin1Char('z'))});
    }
    return entries;
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT

private:
    // The size of the file system the tests mount, and the most any of them may fill.
    static inline const QString MountSize = QStringLiteral("1m");
    static constexpr qint64 LargestMount = 2 * 1024 * 1024;
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;

    // Mounts a small tmpfs of the size given on the mount point. Empty when it is mounted, else
    // why it cannot be, for the test function to skip with.
    QString mountSmallFilesystem(const QString& size) {
        if (::geteuid() != 0) {
            return QStringLiteral("mounting a small filesystem needs root; the editing tests "
                                  "inject the same failures");
        }
        if (!run(QStringLiteral("mount"),
                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_mountPoint.path()})) {
            return QStringLiteral("this machine does not let tests mount a filesystem");
        }
        m_mounted = true;
        return {};
    }

    // Takes all but about `left` bytes of the filesystem mounted for the test, and of no other:
    // the mount point must be a file system of its own (another device than its parent
    // folder's) no larger than the test mounts.
    void fillUpTo(qint64 left) {
        QVERIFY(m_mounted);
        struct stat point {};
        struct stat parent {};
        QVERIFY(::stat(QFile::encodeName(m_mountPoint.path()).constData(), &point) == 0);
        QVERIFY(::stat(QFile::encodeName(m_mountPoint.path() + QStringLiteral("/..")).constData(),
                       &parent) == 0);
        QVERIFY2(point.st_dev != parent.st_dev, "the mount point is not a file system of its own");
        struct statvfs s {};
        QVERIFY(::statvfs(QFile::encodeName(m_mountPoint.path()).constData(), &s) == 0);
        const qint64 total = qint64(s.f_blocks) * qint64(s.f_frsize);
        QVERIFY2(total <= LargestMount, qPrintable(QString::number(total)));
        QFile filler(m_mountPoint.filePath(QStringLiteral("zajete.bin")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Append));
        const QByteArray block(4096, 'x');
        for (qint64 written = 0; freeBytes(m_mountPoint.path()) > left + qint64(block.size());
             written += block.size()) {
            QVERIFY(written < total);
            QVERIFY(filler.write(block) == block.size());
            QVERIFY(filler.flush());
        }
    }

    void addThroughTheDialog(ProgramFixture& f) {
        main_window::MainWindow& mainWindow = f.mainWindow();
        ui::newEntryAction(mainWindow)->trigger();
        editing::NewEntryDialog& dialog = f.program().newEntryDialog();
        ui::headwordField(dialog)->setText(QStringLiteral("Źródło"));
        ui::descriptionBox(dialog)->setPlainText(
            QStringLiteral("Miejsce, z którego wypływa rzeka."));
        ui::authorBox(dialog)->setText(QStringLiteral("Nowy Autor"));
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
    }

    // The message names the database's folder, the reason and what the user can do about
    // it, and not the temporary file the save goes through, which the user never sees.
    void expectNothingChanged(ProgramFixture& f, const QByteArray& before, const QString& reason,
                              const QString& whatToDo) {
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Nowe hasło"));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("nie została zmieniona")), qPrintable(box.text));
        const QString folder = QStringLiteral("„%1”").arg(m_mountPoint.path());
        QVERIFY2(box.text.contains(folder), qPrintable(box.text));
        QVERIFY2(box.text.contains(whatToDo), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("hasla.xxx"), Qt::CaseInsensitive),
                 qPrintable(box.text));
        QCOMPARE(f.databaseBytes(), before);
        const auto onDisk = tablesOnDisk(m_mountPoint.path());
        QVERIFY(tablesOf(f.program().model()) == onDisk);
        QCOMPARE(listItems(f.mainWindow()).size(), onDisk.entryCount);
        QVERIFY(!listItems(f.mainWindow()).contains(QStringLiteral("Źródło")));
        QCOMPARE(ui::entryCount(f.mainWindow())->text(), QStringLiteral("haseł:  300"));
        QVERIFY(f.program().newEntryDialog().isVisible()); // what was typed is still there
    }

private slots:
    // QtTest runs this after each test and each data row, failed ones included, so the next row
    // mounts an empty filesystem.
    void cleanup() {
        if (m_mounted) {
            run(QStringLiteral("umount"), {m_mountPoint.path()});
            m_mounted = false;
        }
    }

    void fillsUpDuringTheSave_data() {
        QTest::addColumn<qint64>("left");
        // The plain file and the new database are each about 57 kB.
        QTest::newRow("no room for the plain file") << qint64(8 * 1024);
        // At most 84 KiB stay free: the first file of about 57 kB fits, and the remaining 29 kB or
        // so cannot hold the second.
        QTest::newRow("room for the plain file, not for the new database") << qint64(80 * 1024);
    }

    void fillsUpDuringTheSave() {
        QFETCH(qint64, left);
        if (const QString why = mountSmallFilesystem(MountSize); !why.isEmpty()) {
            KORVALEN_SKIP_WITHOUT_ROOT(qPrintable(why));
        }
        ProgramFixture f(ProgramFixture::database(manyEntries(), {"Anna Kowal"}),
                         m_mountPoint.path());
        QVERIFY(f.start());
        const QByteArray before = f.databaseBytes();
        QVERIFY(before.size() > 40 * 1024);
        fillUpTo(left);
        if (QTest::currentTestFailed()) {
            return;
        }
        addThroughTheDialog(f);
        expectNothingChanged(f, before, QStringLiteral("brak miejsca na dysku"),
                             QStringLiteral("Zwolnij miejsce na dysku i spróbuj ponownie."));
        QVERIFY(!QFile::exists(f.path("hasla.xxx")));
    }

    void readOnlyFolder() {
        if (const QString why = mountSmallFilesystem(MountSize); !why.isEmpty()) {
            KORVALEN_SKIP_WITHOUT_ROOT(qPrintable(why));
        }
        ProgramFixture f(ProgramFixture::database(manyEntries(), {"Anna Kowal"}),
                         m_mountPoint.path());
        QVERIFY(run(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_mountPoint.path()}));
        QVERIFY(f.start()); // reading works without being able to write anything
        QCOMPARE(ui::entryCount(f.mainWindow())->text(), QStringLiteral("haseł:  300"));
        const QByteArray before = f.databaseBytes();
        addThroughTheDialog(f);
        expectNothingChanged(f, before, QStringLiteral("tylko do odczytu"),
                             QStringLiteral("Zmiany można zapisać, gdy dysk znów będzie można "
                                            "zapisywać"));
    }
};

// The widgets need an application object with a GUI, which the guiless variant does not create.
QTEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
