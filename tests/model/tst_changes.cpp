// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryDatabase.h"
#include "support/ChangeKinds.h"
#include "support/DatabaseFiles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using model::EntryDatabase;
using model::Refusal;
using Obstacle = model::UndoObstacle;

namespace {

// A step of a script: which copy ("a" or "b") does what, and what it must come to.
//   add NAME             adds NAME, "Drzewo.", author "Piotr Lis"
//   delete NAME          deletes NAME
//   correct OLD=NEW|TEXT corrects the entry OLD as this copy last saw it
//   correctAuthor OLD=NEW|TEXT|AUTHOR   the same, with an author
//   import               merges inne.kvx
//   undo                 undoes this copy's last change
//   redo                 makes this copy's last change undone again
// Each step first looks at the disk again, as a window does before a command, but one marked
// "stale", which works on what the copy saw before (a dialog opened before the other change).
// The outcome: "ok", or the reason's name (with the undo's obstacle after a colon).
struct Step {
    // "a" picks the first copy; any other text picks b, so a misspelt name would silently run the
    // step on b.
    QString copy;
    QString what;
    // Compared word for word with what outcomeName() returns, so a new wording there has to be
    // carried into the rows.
    QString outcome;
};

QString outcomeName(const model::Outcome& outcome) {
    if (outcome.ok()) {
        return QStringLiteral("ok");
    }
    const model::Refusal& refusal = *outcome.refusal;
    if (refusal.is<Refusal::HeadwordInUse>()) {
        return QStringLiteral("in use");
    }
    if (refusal.is<Refusal::Gone>()) {
        return QStringLiteral("gone");
    }
    if (refusal.is<Refusal::ChangedElsewhere>()) {
        return QStringLiteral("changed elsewhere");
    }
    if (refusal.is<Refusal::NothingToUndo>()) {
        return QStringLiteral("nothing to undo");
    }
    if (const auto* undo = refusal.as<Refusal::UndoRefused>()) {
        switch (undo->obstacle) {
        case Obstacle::None:
            return QStringLiteral("undo refused: none");
        case Obstacle::EntryGone:
            return QStringLiteral("undo refused: gone");
        case Obstacle::EntryChanged:
            return QStringLiteral("undo refused: changed");
        case Obstacle::HeadwordInUse:
            return QStringLiteral("undo refused: in use");
        case Obstacle::EntriesFull:
            return QStringLiteral("undo refused: full");
        case Obstacle::NothingLeft:
            return QStringLiteral("undo refused: nothing left");
        case Obstacle::AuthorsFull:
            return QStringLiteral("undo refused: authors full");
        }
    }
    if (refusal.is<Refusal::NothingToRedo>()) {
        return QStringLiteral("nothing to redo");
    }
    if (const auto* redo = refusal.as<Refusal::RedoRefused>()) {
        switch (redo->obstacle) {
        case Obstacle::EntryGone:
            return QStringLiteral("redo refused: gone");
        case Obstacle::EntryChanged:
            return QStringLiteral("redo refused: changed");
        case Obstacle::HeadwordInUse:
            return QStringLiteral("redo refused: in use");
        default:
            return QStringLiteral("redo refused: %1").arg(int(redo->obstacle));
        }
    }
    return QStringLiteral("other refusal %1").arg(refusal.reason.index());
}

model::Outcome run(EntryDatabase& m, const QString& what) {
    const QString verb = what.section(QLatin1Char(' '), 0, 0);
    const QString rest = what.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("add")) {
        return m.addEntry(rest, QStringLiteral("Drzewo."), QStringLiteral("Piotr Lis"));
    }
    if (verb == QLatin1String("delete")) {
        return m.deleteEntry(rest);
    }
    if (verb == QLatin1String("import")) {
        return m.mergeFile(QStringLiteral("inne.kvx"));
    }
    if (verb == QLatin1String("undo")) {
        return m.undoLastChange();
    }
    if (verb == QLatin1String("redo")) {
        return m.redoUndoneChange();
    }
    // correct OLD=NEW|TEXT[|AUTHOR]
    const QString old = rest.section(QLatin1Char('='), 0, 0);
    const QStringList now = rest.section(QLatin1Char('='), 1).split(QLatin1Char('|'));
    const int slot = int(m.headwords().indexOf(old)) + 1;
    const auto was = m.entryAt(slot);
    if (!was) {
        return m.correctEntry({slot, old, {}}, now[0], now[1], {});
    }
    return m.correctEntry(*was, now[0], now[1], now.size() > 2 ? now[2] : QString());
}

// Keeps the order of the entries, so comparing two lists checks the slots as well as the texts.
QStringList entriesOf(const EntryDatabase& m) {
    QStringList out;
    for (const model::Entry& e : m.entries()) {
        out.append(e.headword + QLatin1Char('=') + e.description);
    }
    return out;
}

} // namespace

// The rows pass their steps through Qt's meta-type system. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

// Correcting an entry and undoing changes, by one copy and against another copy's changes;
// each run ends with what the disk holds.
class TestChanges : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run; init() writes the files in it anew.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees what
    // an earlier one saved. In the lists, the authors come first up to an empty line, then each
    // entry takes a headword, a description and an empty line.
    void init() {
        writeDatabaseFile(path("dane.kvx"), {"Anna Kowal", "", "Dąb", "Drzewo.", "", "Buk",
                                             "Też drzewo.", "", "Lipa", "Pachnie.", ""});
        // Wiąz and Klon are new to dane.kvx, while Buk is in both with different descriptions, so
        // an import also meets a headword already in use.
        writeDatabaseFile(path("inne.kvx"), {"Ewa Sowa", "", "Wiąz", "Drzewo.", "", "Klon",
                                             "Liście.", "", "Buk", "Inny buk.", ""});
    }

    void stepsEndOnTheDisk_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("authors");
        const QStringList start{"Dąb=Drzewo.", "Buk=Też drzewo.", "Lipa=Pachnie."};
        const QStringList author{"Anna Kowal"};

        QTest::newRow("a description corrected keeps the slot")
            << QList<Step>{{"a", "correct Buk=Buk|Drzewo bukowe.", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Drzewo bukowe.", "Lipa=Pachnie."} << author;
        QTest::newRow("a headword corrected, an author added")
            << QList<Step>{{"a", "correctAuthor Buk=Buczek|Mały buk.|Ola", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Buczek=Mały buk.", "Lipa=Pachnie."}
            << QStringList{"Anna Kowal", "Ola"};
        QTest::newRow("only the letter case of its own headword")
            << QList<Step>{{"a", "correct Buk=BUK|Też drzewo.", "ok"}}
            << QStringList{"Dąb=Drzewo.", "BUK=Też drzewo.", "Lipa=Pachnie."} << author;
        QTest::newRow("a headword another entry has, in capitals")
            << QList<Step>{{"a", "correct Buk=DĄB|Też drzewo.", "in use"}} << start << author;
        QTest::newRow("deleted by the other copy")
            << QList<Step>{{"b", "delete Buk", "ok"}, {"a", "stale correct Buk=Buk|Nowy.", "gone"}}
            << QStringList{"Dąb=Drzewo.", "Lipa=Pachnie."} << author;
        QTest::newRow("changed by the other copy")
            << QList<Step>{{"b", "correct Buk=Buk|Od b.", "ok"},
                           {"a", "stale correct Buk=Buk|Od a.", "changed elsewhere"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Od b.", "Lipa=Pachnie."} << author;

        QTest::newRow("nothing to undo")
            << QList<Step>{{"a", "undo", "nothing to undo"}} << start << author;
        QTest::newRow("an add undone, its author too")
            << QList<Step>{{"a", "add Klon", "ok"}, {"a", "undo", "ok"}} << start << author;
        QTest::newRow("a deletion undone: back in its slot")
            << QList<Step>{{"a", "delete Dąb", "ok"}, {"a", "undo", "ok"}} << start << author;
        QTest::newRow("a deletion undone after the other copy took the rest: at the end")
            << QList<Step>{{"a", "delete Lipa", "ok"},
                           {"b", "delete Buk", "ok"},
                           {"a", "undo", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Lipa=Pachnie."} << author;
        QTest::newRow("a correction undone")
            << QList<Step>{{"a", "correctAuthor Buk=Buczek|Mały.|Ola", "ok"}, {"a", "undo", "ok"}}
            << start << author;
        QTest::newRow("an import undone: what it added goes")
            << QList<Step>{{"a", "import", "ok"}, {"a", "undo", "ok"}} << start << author;
        // The author the import brought stays: the other copy's change may be his.
        QTest::newRow("an import undone but for what the other copy changed since")
            << QList<Step>{{"a", "import", "ok"},
                           {"b", "correct Klon=Klon|Jesienią czerwony.", "ok"},
                           {"a", "undo", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Też drzewo.", "Lipa=Pachnie.",
                           "Klon=Jesienią czerwony."}
            << QStringList{"Anna Kowal", "Ewa Sowa"};
        QTest::newRow("three changes undone in turn")
            << QList<Step>{{"a", "add Klon", "ok"},
                           {"a", "delete Dąb", "ok"},
                           {"a", "correct Lipa=Lipka|Mała.", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "nothing to undo"}}
            << start << author;
        QTest::newRow("the other copy's changes are not this one's to undo")
            << QList<Step>{{"b", "add Klon", "ok"}, {"a", "undo", "nothing to undo"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Też drzewo.", "Lipa=Pachnie.", "Klon=Drzewo."}
            << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("an add the other copy changed since is not undone; the one before is")
            << QList<Step>{{"a", "delete Dąb", "ok"},
                           {"a", "add Klon", "ok"},
                           {"b", "correct Klon=Klon|Od b.", "ok"},
                           {"a", "undo", "undo refused: changed"},
                           {"a", "undo", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Też drzewo.", "Lipa=Pachnie.", "Klon=Od b."}
            << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("an add the other copy deleted since")
            << QList<Step>{{"a", "add Klon", "ok"},
                           {"b", "delete Klon", "ok"},
                           {"a", "undo", "undo refused: gone"}}
            << start << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("a deletion whose headword the other copy took since")
            << QList<Step>{{"a", "delete Buk", "ok"},
                           {"b", "add buk", "ok"},
                           {"a", "undo", "undo refused: in use"}}
            << QStringList{"Dąb=Drzewo.", "Lipa=Pachnie.", "buk=Drzewo."}
            << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("a correction whose old headword the other copy took since")
            << QList<Step>{{"a", "correct Buk=Buczek|Mały.", "ok"},
                           {"b", "add Buk", "ok"},
                           {"a", "undo", "undo refused: in use"}}
            << QStringList{"Dąb=Drzewo.", "Buczek=Mały.", "Lipa=Pachnie.", "Buk=Drzewo."}
            << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("each kind redone after its undo")
            << QList<Step>{{"a", "add Klon", "ok"},
                           {"a", "delete Dąb", "ok"},
                           {"a", "correct Lipa=Lipka|Mała.", "ok"},
                           {"a", "import", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "redo", "ok"},
                           {"a", "redo", "ok"},
                           {"a", "redo", "ok"},
                           {"a", "redo", "ok"},
                           {"a", "redo", "nothing to redo"}}
            << QStringList{"Buk=Też drzewo.", "Lipka=Mała.", "Klon=Drzewo.", "Wiąz=Drzewo."}
            << QStringList{"Anna Kowal", "Piotr Lis", "Ewa Sowa"};
        QTest::newRow("a new change forgets what was undone")
            << QList<Step>{{"a", "add Klon", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "delete Dąb", "ok"},
                           {"a", "redo", "nothing to redo"}}
            << QStringList{"Buk=Też drzewo.", "Lipa=Pachnie."} << author;
        QTest::newRow("an add redone when the other copy took its headword since")
            << QList<Step>{{"a", "add Klon", "ok"},
                           {"a", "undo", "ok"},
                           {"b", "add KLON", "ok"},
                           {"a", "redo", "redo refused: in use"}}
            << (start + QStringList{"KLON=Drzewo."}) << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("a deletion redone when the other copy changed the entry since")
            << QList<Step>{{"a", "delete Buk", "ok"},
                           {"a", "undo", "ok"},
                           {"b", "correct Buk=Buk|Od b.", "ok"},
                           {"a", "redo", "redo refused: changed"},
                           {"a", "redo", "nothing to redo"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Od b.", "Lipa=Pachnie."} << author;
        QTest::newRow("an import partly undone is redone with what its undo took")
            << QList<Step>{{"a", "import", "ok"},
                           {"b", "correct Klon=Klon|Od b.", "ok"},
                           {"a", "undo", "ok"},
                           {"a", "redo", "ok"}}
            << QStringList{"Dąb=Drzewo.", "Buk=Też drzewo.", "Lipa=Pachnie.", "Klon=Od b.",
                           "Wiąz=Drzewo."}
            << QStringList{"Anna Kowal", "Ewa Sowa"};
        QTest::newRow("an add's author goes with it when nothing was saved since")
            << QList<Step>{{"a", "add Klon", "ok"}, {"b", "delete Dąb", "ok"}, {"a", "undo", "ok"}}
            << QStringList{"Buk=Też drzewo.", "Lipa=Pachnie."} << author;
        QTest::newRow("an add's author stays when the other copy added an entry since")
            << QList<Step>{{"a", "add Klon", "ok"}, {"b", "add Jodła", "ok"}, {"a", "undo", "ok"}}
            << (start + QStringList{"Jodła=Drzewo."}) << QStringList{"Anna Kowal", "Piotr Lis"};
    }

    // Both copies load the same directory before the first step, so a change by one reaches the
    // other only through a later refresh or a look at the disk by the command itself.
    void stepsEndOnTheDisk() {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, authors);
        EntryDatabase a(m_dir.path());
        EntryDatabase b(m_dir.path());
        QVERIFY(a.load().ok());
        QVERIFY(b.load().ok());
        for (const Step& step : steps) {
            EntryDatabase& m = step.copy == QLatin1String("a") ? a : b;
            QString what = step.what;
            if (!what.startsWith(QLatin1String("stale "))) {
                QVERIFY(m.refresh().ok());
            }
            // The mark has to go before run(), which would otherwise take "stale" for the verb.
            what.remove(QRegularExpression(QStringLiteral("^stale ")));
            // QCOMPARE leaves the function at the first mismatch, so later steps never run on an
            // unexpected state.
            QCOMPARE(outcomeName(run(m, what)), step.outcome);
        }
        // A third copy reads the files afresh, so the comparison covers what was saved and not
        // what a or b holds in memory.
        EntryDatabase onDisk(m_dir.path());
        QVERIFY(onDisk.load().ok());
        QCOMPARE(entriesOf(onDisk), entries);
        QCOMPARE(onDisk.authors(), authors);
    }

    // The changed entry is offered back, so that correcting it again overwrites the other
    // copy's change only when the user chose so.
    void theOtherCopysVersionCanBeOverwrittenKnowingly() {
        EntryDatabase a(m_dir.path());
        EntryDatabase b(m_dir.path());
        QVERIFY(a.load().ok());
        QVERIFY(b.load().ok());
        const auto was = a.entryAt(2);
        QVERIFY(
            b.correctEntry(*b.entryAt(2), QStringLiteral("Buk"), QStringLiteral("Od b."), {}).ok());
        const model::Outcome first =
            a.correctEntry(*was, QStringLiteral("Buk"), QStringLiteral("Od a."), {});
        QVERIFY(!first.ok());
        const auto* elsewhere = first.refusal->as<Refusal::ChangedElsewhere>();
        QVERIFY(elsewhere);
        QCOMPARE(elsewhere->current,
                 (model::SlotEntry{2, QStringLiteral("Buk"), QStringLiteral("Od b.")}));
        QVERIFY(
            a.correctEntry(elsewhere->current, QStringLiteral("Buk"), QStringLiteral("Od a."), {})
                .ok());
        EntryDatabase onDisk(m_dir.path());
        QVERIFY(onDisk.load().ok());
        QCOMPARE(onDisk.descriptionOf(QStringLiteral("Buk")), QStringLiteral("Od a."));
    }

    // What a window shows follows the signal: a correction tells the slot and both headwords,
    // an undo and a redo the slot and the change, and the history that it moved.
    void theWindowsAreTold() {
        using Kind = model::DatabaseChange::Kind;
        EntryDatabase a(m_dir.path());
        QVERIFY(a.load().ok());
        QSignalSpy changed(&a, &EntryDatabase::changed);
        QSignalSpy history(&a, &EntryDatabase::historyChanged);
        QVERIFY(!a.lastChange());
        QVERIFY(a.correctEntry(*a.entryAt(3), QStringLiteral("Lipka"), QStringLiteral("Mała."), {})
                    .ok());
        QCOMPARE(kindsOf(changed), QList{Kind::Corrected});
        const model::DatabaseChange corrected = changesOf(changed).first();
        QCOMPARE(corrected.slot, 3);
        QCOMPARE(corrected.oldHeadword, QStringLiteral("Lipa"));
        QCOMPARE(corrected.headword, QStringLiteral("Lipka"));
        QCOMPARE(history.size(), 1);
        QCOMPARE(a.lastChange()->kind, model::Change::Kind::Correct);
        QCOMPARE(a.lastChange()->before.headword, QStringLiteral("Lipa"));
        QVERIFY(a.undoLastChange().ok());
        QCOMPARE(kindsOf(changed), (QList{Kind::Corrected, Kind::Undone}));
        QCOMPARE(changesOf(changed).last().slot, 3);
        QCOMPARE(changesOf(changed).last().change->before.headword, QStringLiteral("Lipa"));
        QCOMPARE(history.size(), 2);
        QVERIFY(!a.lastChange());
        QCOMPARE(a.nextRedo()->entry.headword, QStringLiteral("Lipka"));
        QCOMPARE(a.headwords(), (QStringList{"Dąb", "Buk", "Lipa"}));
        QVERIFY(a.redoUndoneChange().ok());
        QCOMPARE(kindsOf(changed), (QList{Kind::Corrected, Kind::Undone, Kind::Redone}));
        QCOMPARE(changesOf(changed).last().slot, 3);
        QCOMPARE(history.size(), 3);
        QVERIFY(!a.nextRedo());
        QCOMPARE(a.headwords(), (QStringList{"Dąb", "Buk", "Lipka"}));
    }

    // A correction that changes nothing saves nothing and leaves nothing to undo.
    void aCorrectionThatChangesNothingIsNoChange() {
        EntryDatabase a(m_dir.path());
        QVERIFY(a.load().ok());
        // Headword, description and author are all what dane.kvx already has in slot 1; the answer
        // is still ok, not a refusal.
        QVERIFY(a.correctEntry(*a.entryAt(1), QStringLiteral("Dąb"), QStringLiteral("Drzewo."),
                               QStringLiteral("Anna Kowal"))
                    .ok());
        QVERIFY(!a.lastChange());
    }
};

QTEST_GUILESS_MAIN(TestChanges)
#include "tst_changes.moc"
