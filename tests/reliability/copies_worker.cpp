// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// One copy of the program's model on a shared folder, driven by the two-copies tests.
//
//   copies_worker FOLDER change ID FIRST SEED   makes changes as fast as it can, at random: adds
//       "K<ID>-<n>" (author "Autor <ID>-<n mod 20>"), deletes one of its own "K" entries, or
//       imports a file of its own with "I<ID>-<n>-a" and "-b". Each change is announced with
//       "begin ..." and, once the model says it is saved, "ack ..."; a refusal is "nack ...".
//   copies_worker FOLDER grow FIRST             adds "G-<n>" again and again, announcing likewise.
//   copies_worker FOLDER mixed ID COUNT SEED    makes COUNT changes at random and ends: adds
//       "M<ID>-<n>", deletes or corrects one of its own "M" entries, imports a file of its own,
//       or undoes its last change. Each is announced with "ack" and what it did once saved
//       (an undo says what it undid: "ack undo add M1-4"), or "nack" and what it tried.
//   copies_worker FOLDER synced ID COUNT SEED STOP   on a folder a sync program keeps equal to
//       another: COUNT adds of "S<ID>-<n>" and deletions of its own, a little apart, each
//       announced as above; whatever the disk loses of them is put back at once, as a user
//       answering Tak would, and told as "restored N". Then it says "settling" and goes on
//       looking at the disk, putting back what is lost, until the file STOP is there (a minute
//       at the most), and ends.
//   copies_worker FOLDER load                   loads the database once and prints "count N"
//       (or "failed REASON").
//   copies_worker FOLDER add HEADWORD           adds one entry and prints "ack" or "nack", then
//       "why MESSAGE" for a refusal.
// With COPIES_WORKER_USER set to UID:GID (and the worker started as root) it works as that
// user, as a second user of a shared folder would.
#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "store/CodePage.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <grp.h>
#include <unistd.h>

namespace {

void say(const QString& line) {
    const QByteArray utf8 = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

void answer(const QString& what, const model::Outcome& outcome) {
    say((outcome.ok() ? QStringLiteral("ack ") : QStringLiteral("nack ")) + what);
    if (!outcome.ok()) {
        say(QStringLiteral("why ") + model::messageOf(*outcome.refusal).value_or(QString()));
    }
}

bool becomeUser(const QByteArray& user) {
    const QList<QByteArray> ids = user.split(':');
    if (ids.size() != 2) {
        return false;
    }
    const auto gid = gid_t(ids[1].toUInt());
    return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid_t(ids[0].toUInt())) == 0;
}

bool writeImport(const QString& path, int id, int n) {
    QList<QByteArray> lines;
    for (const QString& line :
         {QStringLiteral("Importer %1").arg(id), QString(),
          QStringLiteral("I%1-%2-a").arg(id).arg(n), QStringLiteral("Pierwsze z pliku."), QString(),
          QStringLiteral("I%1-%2-b").arg(id).arg(n), QStringLiteral("Drugie z pliku."),
          QString()}) {
        lines.append(*store::toCodePage(line));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    file.write(store::scrambleFile(store::joinLines(lines), store::ProgramShiftAmounts));
    return file.flush();
}

int change(model::EntryDatabase& m, int id, int n, quint32 seed) {
    QRandomGenerator random(seed);
    for (;; ++n) {
        const int roll = random.bounded(10);
        if (roll < 3) {
            QStringList own;
            for (const QString& headword : m.headwords()) {
                if (headword.startsWith(QStringLiteral("K%1-").arg(id))) {
                    own << headword;
                }
            }
            if (!own.isEmpty()) {
                const QString victim = own.at(random.bounded(int(own.size())));
                say(QStringLiteral("begin delete ") + victim);
                answer(QStringLiteral("delete ") + victim, m.deleteEntry(victim));
                continue;
            }
        }
        if (roll >= 8) {
            const QString name = QStringLiteral("imp-%1-%2.kvx").arg(id).arg(n);
            if (!writeImport(m.folder() + QLatin1Char('/') + name, id, n)) {
                return 1;
            }
            const QString what = QStringLiteral("import I%1-%2-a I%1-%2-b").arg(id).arg(n);
            say(QStringLiteral("begin ") + what);
            answer(what, m.mergeFile(name));
            continue;
        }
        const QString headword = QStringLiteral("K%1-%2").arg(id).arg(n);
        const QString author = QStringLiteral("Autor %1-%2").arg(id).arg(n % 20);
        const QString what = QStringLiteral("add ") + headword + QLatin1Char(' ') + author;
        say(QStringLiteral("begin ") + what);
        answer(what, m.addEntry(headword, QStringLiteral("Opis hasła ") + headword, author));
    }
}

QString ownEntry(const model::EntryDatabase& m, const QString& prefix, QRandomGenerator& random) {
    QStringList own;
    for (const QString& headword : m.headwords()) {
        if (headword.startsWith(prefix)) {
            own << headword;
        }
    }
    return own.isEmpty() ? QString() : own.at(random.bounded(int(own.size())));
}

QString changeText(const model::Change& change) {
    switch (change.kind) {
    case model::Change::Kind::Add:
        return QStringLiteral("add ") + change.entry.headword;
    case model::Change::Kind::Delete:
        return QStringLiteral("delete ") + change.entry.headword;
    case model::Change::Kind::Correct:
        return QStringLiteral("correct ") + change.entry.headword;
    case model::Change::Kind::Import:
        return QStringLiteral("import ") + change.fileName;
    }
    return {};
}

int mixed(model::EntryDatabase& m, int id, int count, quint32 seed) {
    QRandomGenerator random(seed);
    const QString prefix = QStringLiteral("M%1-").arg(id);
    for (int n = 1; n <= count; ++n) {
        const int roll = random.bounded(10);
        const QString victim = ownEntry(m, prefix, random);
        if (roll == 0 && m.lastChange()) {
            const QString what = QStringLiteral("undo ") + changeText(*m.lastChange());
            answer(what, m.undoLastChange());
        } else if (roll <= 2 && !victim.isEmpty()) {
            answer(QStringLiteral("delete ") + victim, m.deleteEntry(victim));
        } else if (roll <= 4 && !victim.isEmpty()) {
            const auto was = m.entryNamed(victim);
            const QString text = QStringLiteral("Poprawione %1.").arg(n);
            answer(QStringLiteral("correct %1 %2").arg(victim, text),
                   was ? m.correctEntry(*was, victim, text, QString())
                       : model::Outcome{model::Refusal{model::Refusal::Gone{}}, {}});
        } else if (roll == 5) {
            const QString name = QStringLiteral("imp-%1-%2.kvx").arg(id).arg(n);
            if (!writeImport(m.folder() + QLatin1Char('/') + name, id, n)) {
                return 1;
            }
            answer(QStringLiteral("import %1 I%2-%3-a I%2-%3-b").arg(name).arg(id).arg(n),
                   m.mergeFile(name));
        } else {
            const QString headword = prefix + QString::number(n);
            answer(QStringLiteral("add ") + headword,
                   m.addEntry(headword, QStringLiteral("Opis hasła ") + headword,
                              QStringLiteral("Autor %1").arg(id)));
        }
    }
    return 0;
}

int synced(model::EntryDatabase& m, int id, int count, quint32 seed, const QString& stop) {
    QObject::connect(
        &m, &model::EntryDatabase::changesLost, &m, [&m](const QList<model::LostChange>& lost) {
            const model::Outcome outcome = m.restoreLostChanges(lost);
            QStringList what;
            for (const model::LostChange& change : lost) {
                what << QStringLiteral("%1 %2").arg(int(change.kind)).arg(change.entry.headword);
            }
            say(QStringLiteral("restored %1 %2: %3")
                    .arg(lost.size())
                    .arg(outcome.ok() ? QStringLiteral("ok") : QStringLiteral("no"))
                    .arg(what.join(QLatin1String(", "))));
            if (!outcome.ok()) {
                say(QStringLiteral("why ") +
                    model::messageOf(*outcome.refusal).value_or(QString()));
            }
        });
    QRandomGenerator random(seed);
    const QString prefix = QStringLiteral("S%1-").arg(id);
    for (int n = 1; n <= count; ++n) {
        (void)m.refresh();
        const QString victim = ownEntry(m, prefix, random);
        if (random.bounded(4) == 0 && !victim.isEmpty()) {
            answer(QStringLiteral("delete ") + victim, m.deleteEntry(victim));
        } else {
            const QString headword = prefix + QString::number(n);
            answer(QStringLiteral("add ") + headword,
                   m.addEntry(headword, QStringLiteral("Opis hasła ") + headword,
                              QStringLiteral("Autor %1").arg(id)));
        }
        QThread::msleep(20 + random.bounded(40));
    }
    say(QStringLiteral("settling"));
    QElapsedTimer settling;
    settling.start();
    while (!QFile::exists(stop) && settling.elapsed() < 60000) {
        (void)m.refresh();
        QThread::msleep(50);
    }
    return 0;
}

int grow(model::EntryDatabase& m, int n) {
    for (;; ++n) {
        const QString what = QStringLiteral("add G-%1").arg(n);
        say(QStringLiteral("begin ") + what);
        answer(what, m.addEntry(QStringLiteral("G-%1").arg(n), QStringLiteral("Dopisane."),
                                QStringLiteral("Rosnący")));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const QByteArray user = qgetenv("COPIES_WORKER_USER");
        !user.isEmpty() && !becomeUser(user)) {
        std::perror("copies_worker: cannot become the user");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: copies_worker FOLDER change|grow|load ...\n");
        return 2;
    }
    model::EntryDatabase m(args[1]);
    const model::Outcome loaded = m.load();
    if (args[2] == QLatin1String("load")) {
        say(loaded.ok() ? QStringLiteral("count %1").arg(m.count())
                        : QStringLiteral("failed ") +
                              model::messageOf(*loaded.refusal).value_or(QString()));
        return loaded.ok() ? 0 : 1;
    }
    if (!loaded.ok()) {
        say(QStringLiteral("failed ") + model::messageOf(*loaded.refusal).value_or(QString()));
        return 1;
    }
    if (args[2] == QLatin1String("add") && args.size() == 4) {
        const model::Outcome added =
            m.addEntry(args[3], QStringLiteral("Dopisane."), QStringLiteral("Drugi użytkownik"));
        answer(QStringLiteral("add ") + args[3], added);
        return added.ok() ? 0 : 1;
    }
    if (args[2] == QLatin1String("grow") && args.size() == 4) {
        return grow(m, args[3].toInt());
    }
    if (args[2] == QLatin1String("synced") && args.size() == 7) {
        return synced(m, args[3].toInt(), args[4].toInt(), args[5].toUInt(), args[6]);
    }
    if (args[2] == QLatin1String("mixed") && args.size() == 6) {
        return mixed(m, args[3].toInt(), args[4].toInt(), args[5].toUInt());
    }
    if (args[2] == QLatin1String("change") && args.size() == 6) {
        return change(m, args[3].toInt(), args[4].toInt(), args[5].toUInt());
    }
    return 2;
}
