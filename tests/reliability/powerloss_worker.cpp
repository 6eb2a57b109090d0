// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// One run of a save path, or one start, for the power-cut test. Each is a process of its own,
// so that a cut is followed by a fresh start, as after the machine came up again.
//
//   powerloss_worker add FOLDER HEADWORD      loads the database and adds the entry
//   powerloss_worker delete FOLDER HEADWORD   loads and deletes the entry
//   powerloss_worker import FOLDER FILE       loads and imports FILE of the folder
//   powerloss_worker load FOLDER              loads
//   powerloss_worker start APPDIR HOME WRITABLE [HEADWORD]
//       starts as the program does for a portable or installed copy in APPDIR and the user
//       whose home is HOME, the program's folder writable (1) or not (0): prints "folder F"
//       for the data folder decided, loads there, and adds the entry when one is given.
//
// A load prints "state DIGEST entries N authors M" (DIGEST of every entry and author in
// order) or "failed MESSAGE"; a change "ack" once the model says it is saved, or
// "nack MESSAGE", and "notice MESSAGE" for what the user is told beside a success.
#include "app/Desktop.h"
#include "model/EntryDatabase.h"
#include "model/Messages.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

namespace {

void say(const QString& line) {
    const QByteArray utf8 = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

QString stateOf(const model::EntryDatabase& m) {
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const model::Entry& entry : m.entries()) {
        digest.addData((entry.headword + QChar(0x1f) + entry.description + QChar(0x1e)).toUtf8());
    }
    digest.addData("\x1d");
    for (const QString& author : m.authors()) {
        digest.addData((author + QChar(0x1e)).toUtf8());
    }
    return QStringLiteral("state %1 entries %2 authors %3")
        .arg(QString::fromLatin1(digest.result().toHex()))
        .arg(m.count())
        .arg(m.authors().size());
}

bool load(model::EntryDatabase& m) {
    const model::Outcome loaded = m.load();
    say(loaded.ok()
            ? stateOf(m)
            : QStringLiteral("failed ") + model::messageOf(*loaded.refusal).value_or(QString()));
    return loaded.ok();
}

int answer(const model::Outcome& outcome) {
    say(outcome.ok()
            ? QStringLiteral("ack")
            : QStringLiteral("nack ") + model::messageOf(*outcome.refusal).value_or(QString()));
    if (outcome.notice) {
        say(QStringLiteral("notice ") + model::messageOf(*outcome.notice));
    }
    return outcome.ok() ? 0 : 1;
}

model::Outcome add(model::EntryDatabase& m, const QString& headword) {
    return m.addEntry(headword, QStringLiteral("Dopisane tuż przed odcięciem prądu."),
                      QStringLiteral("Autor próby zasilania"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("start") && (args.size() == 4 || args.size() == 5)) {
        app::FolderFacts facts;
        facts.appDir = args[1];
        facts.appDirWritable = args[3] == QLatin1String("1");
        facts.home = args[2];
        facts.accountHome = QStringLiteral("/nowhere");
        const app::ProgramFolders folders = app::prepareFolders(facts);
        if (folders.fatal || folders.data.isEmpty()) {
            say(QStringLiteral("failed ") + folders.notice);
            return 1;
        }
        say(QStringLiteral("folder ") + folders.data);
        model::EntryDatabase m(folders.data);
        if (!load(m)) {
            return 1;
        }
        return args.size() == 5 ? answer(add(m, args[4])) : 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: powerloss_worker add|delete|import|load|start ...\n");
        return 2;
    }
    model::EntryDatabase m(args[1]);
    if (!load(m)) {
        return 1;
    }
    if (command == QLatin1String("load") && args.size() == 2) {
        return 0;
    }
    if (command == QLatin1String("add") && args.size() == 3) {
        return answer(add(m, args[2]));
    }
    if (command == QLatin1String("delete") && args.size() == 3) {
        return answer(m.deleteEntry(args[2]));
    }
    if (command == QLatin1String("import") && args.size() == 3) {
        return answer(m.mergeFile(args[2]));
    }
    return 2;
}
