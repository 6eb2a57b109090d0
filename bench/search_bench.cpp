// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The search in the descriptions, keystroke by keystroke, over a full database: 1000 entries
// of 300 characters of Polish-looking text, made the same way each run. A phrase is typed one
// character at a time, and each keystroke is timed, the median of many repetitions; the worst
// keystroke is the figure. Twice:
// - the dialog itself, offscreen, on a database saved and loaded as the program does: the key
//   goes to its field, which searches, and the dialog is drawn at once, the list included;
// - the search alone: the hits, and the headword and excerpt of the rows a list shows.
// The floor, timed the same way in the same run, is the least a search can do: one
// QString::contains, letter case ignored, of the typed text over every headword and
// description; the ratio is the search's against it over the whole phrase.
#include "main_window/SzukajWOpisach.h"
#include "model/EntryDatabase.h"
#include "model/EntrySearch.h"
#include "store/EntryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A small generator of our own, so every run gets the same texts.
class Random {
public:
    uint32_t next(uint32_t below) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(m_state >> 33) % below;
    }

private:
    uint64_t m_state = 20261227;
};

const QStringList Syllables = {
    "ba",  "bie", "cho", "cie", "czy", "dą",  "dzie", "ga",  "gó", "ja",  "ka",  "kro",  "ła", "le",
    "mie", "na",  "nię", "o",   "pa",  "po",  "prze", "rze", "sa", "sło", "szy", "ść",   "ta", "to",
    "u",   "wa",  "wie", "wy",  "za",  "zam", "że",   "źró", "ko", "wzg", "or",  "rzem",
};

QString word(Random& random) {
    QString out;
    const uint32_t parts = 1 + random.next(4);
    for (uint32_t i = 0; i < parts; ++i) {
        out += Syllables[qsizetype(random.next(uint32_t(Syllables.size())))];
    }
    return out;
}

QString description(Random& random, int index) {
    QString text;
    if (index % 20 == 0) {
        text = QStringLiteral("Gród pod Wzgórzem Zamkowym. ");
    }
    while (text.size() < 300) {
        QString w = word(random);
        if (text.isEmpty() || text.endsWith(QLatin1String(". "))) {
            w[0] = w[0].toUpper();
        }
        text += w;
        const uint32_t mark = random.next(12);
        text += mark == 0   ? QStringLiteral(". ")
                : mark == 1 ? QStringLiteral(", ")
                            : QStringLiteral(" ");
    }
    text.truncate(299);
    return text.trimmed().leftJustified(299, QLatin1Char('a')) + QLatin1Char('.');
}

QList<model::Entry> entries() {
    Random random;
    QList<model::Entry> out;
    for (int i = 0; i < 1000; ++i) {
        QString headword = word(random) + QLatin1Char(' ') + word(random);
        headword[0] = headword[0].toUpper();
        out.append(model::Entry{headword, description(random, i)});
    }
    return out;
}

// The worst keystroke of the phrase typed into the dialog's field, each drawn at once; -1 when
// the database cannot be made.
double dialogKeystroke(const QList<model::Entry>& database, const QString& phrase, int repetitions,
                       QString& worstTyped) {
    QTemporaryDir dir;
    store::EntryStore saver(dir.path());
    bool filled = saver.tables().appendAuthor(QStringLiteral("Autor"));
    for (const model::Entry& entry : database) {
        filled = saver.tables().appendPhrase(entry.headword, entry.description) && filled;
    }
    model::EntryDatabase model(dir.path());
    if (!filled || !dir.isValid() || saver.save() || !model.load().ok() ||
        model.count() != database.size()) {
        return -1;
    }
    SzukajWOpisach dialog(model);
    dialog.open();
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("Szukaj"));
    // Drawn only once the window system shows it.
    QElapsedTimer waited;
    waited.start();
    while (!(dialog.windowHandle() && dialog.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    dialog.repaint();
    double worst = 0;
    for (qsizetype typed = 1; typed <= phrase.size(); ++typed) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            field->setText(phrase.left(typed - 1));
            const QString key = phrase.mid(typed - 1, 1);
            times.push_back(elapsedMs([&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
                QCoreApplication::sendEvent(field, &press);
                dialog.repaint();
            }));
        }
        if (median(times) > worst) {
            worst = median(times);
            worstTyped = phrase.left(typed);
        }
    }
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QList<model::Entry> database = entries();
    const QString phrase = QStringLiteral("wzgorzem zamkowym");
    const int repetitions = 51;
    // The rows of hits a list shows at once, whose texts a keystroke makes.
    const int shownRows = 12;

    model::EntrySearch search;
    std::vector<double> builds;
    for (int i = 0; i < repetitions; ++i) {
        builds.push_back(elapsedMs([&] { search.setEntries(database); }));
    }

    double worst = 0;
    double worstEvery = 0;
    double total = 0;
    double totalFloor = 0;
    QString worstTyped;
    qsizetype checksum = 0;
    for (qsizetype typed = 1; typed <= phrase.size(); ++typed) {
        const QString query = phrase.left(typed);
        std::vector<double> times, floors, everyTimes;
        qsizetype hits = 0;
        qsizetype floorHits = 0;
        for (int i = 0; i < repetitions; ++i) {
            times.push_back(elapsedMs([&] {
                const QList<model::SearchHit> found = search.find(query);
                hits = found.size();
                for (qsizetype row = 0; row < std::min<qsizetype>(shownRows, hits); ++row) {
                    checksum += search.headword(found[row].slot, query).html.size();
                    checksum += search.excerpt(found[row].slot, query).html.size();
                }
            }));
            floors.push_back(elapsedMs([&] {
                floorHits = 0;
                for (const model::Entry& entry : database) {
                    if (entry.headword.contains(query, Qt::CaseInsensitive) ||
                        entry.description.contains(query, Qt::CaseInsensitive)) {
                        ++floorHits;
                    }
                }
            }));
            if (i < 5) {
                everyTimes.push_back(elapsedMs([&] {
                    for (const model::SearchHit& hit : search.find(query)) {
                        checksum += search.excerpt(hit.slot, query).html.size();
                    }
                }));
            }
        }
        const double time = median(times);
        const double floor = median(floors);
        std::printf("  \"%s\": %lld hits, %.3f ms; floor %lld hits, %.3f ms\n",
                    query.toUtf8().constData(), static_cast<long long>(hits), time,
                    static_cast<long long>(floorHits), floor);
        if (time > worst) {
            worst = time;
            worstTyped = query;
        }
        total += time;
        totalFloor += floor;
        worstEvery = std::max(worstEvery, median(everyTimes));
    }
    if (checksum == 0) {
        std::fprintf(stderr, "the search found nothing\n");
        return 1;
    }
    std::printf("database: %lld entries of %lld characters; \"%s\" typed, medians of %d runs\n",
                static_cast<long long>(database.size()),
                static_cast<long long>(database.first().description.size()),
                phrase.toUtf8().constData(), repetitions);
    std::printf("the search alone: %.3f ms at worst (\"%s\"); the index %.3f ms once the entries "
                "change; the excerpts of every hit at once %.3f ms at worst\n",
                worst, worstTyped.toUtf8().constData(), median(builds), worstEvery);
    QString dialogTyped;
    const double dialog = dialogKeystroke(database, phrase, repetitions, dialogTyped);
    if (dialog < 0) {
        std::fprintf(stderr, "the database cannot be made\n");
        return 1;
    }
    std::printf("the dialog, its list drawn: worst keystroke \"%s\"\n",
                dialogTyped.toUtf8().constData());
    std::printf("search %.3f ms per keystroke at 1000 entries (target <= 5)\n", dialog);
    std::printf("search ratio %.2f x floor (the whole phrase %.3f ms, a contains scan's %.3f ms)\n",
                total / totalFloor, total, totalFloor);
    return 0;
}
