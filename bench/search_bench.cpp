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
//
// Then the same at the largest database, 1000 entries of 32 766 characters: the index built,
// against a floor of one pass folding every character of the texts; the index following an
// entry added, one deleted, one description corrected and the whole database read anew,
// against indexing the one description that changed (for the reading anew, against comparing
// every text once); the memory the index takes, against the texts' own size; the dialog's
// first opening, against its opening at 300 characters; and the keystrokes.
#include "model/EntryDatabase.h"
#include "model/EntrySearch.h"
#include "model/HeadwordMatcher.h"
#include "model/WordForms.h"
#include "search/SearchDialog.h"
#include "store/EntryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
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

QString description(Random& random, int index, int length) {
    QString text;
    if (index % 20 == 0) {
        text = QStringLiteral("Gród pod Wzgórzem Zamkowym. ");
    }
    while (text.size() < length) {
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
    text.truncate(length - 1);
    return text.trimmed().leftJustified(length - 1, QLatin1Char('a')) + QLatin1Char('.');
}

// Real Polish words in several of their forms, for the search by word forms.
const QStringList FormWords = {
    "Wisła",    "Wisły",    "Wiśle",    "Wisłą",      "rzeka",       "rzeki",  "rzece",
    "rzekę",    "Kraków",   "Krakowa",  "Krakowie",   "Polska",      "Polski", "Polsce",
    "Polskę",   "miasto",   "miasta",   "mieście",    "zamek",       "zamku",  "zamkiem",
    "góra",     "góry",     "górze",    "górami",     "las",         "lasu",   "lesie",
    "Gdańsk",   "Gdańska",  "Gdańsku",  "morze",      "morza",       "morzu",  "stolica",
    "stolicy",  "wzgórze",  "wzgórzem", "wzgórza",    "król",        "króla",  "królem",
    "poeta",    "poety",    "poecie",   "Mickiewicz", "Mickiewicza", "dom",    "domu",
    "domem",    "ulica",    "ulicy",    "most",       "mostu",       "moście", "kościół",
    "kościoła", "kościele", "brzeg",    "brzegu",     "nad",         "pod",    "w",
};

QString formsDescription(Random& random, int index, int length) {
    QString text;
    if (index % 20 == 0) {
        text = QStringLiteral("Gród nad Wisłą pod Wzgórzem Zamkowym. ");
    }
    while (text.size() < length) {
        text += random.next(2) == 0 ? FormWords[qsizetype(random.next(uint32_t(FormWords.size())))]
                                    : word(random);
        text += random.next(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    text.truncate(length - 1);
    return text.trimmed().leftJustified(length - 1, QLatin1Char('a')) + QLatin1Char('.');
}

QList<model::Entry> formsEntries(int length) {
    Random random;
    QList<model::Entry> out;
    for (int i = 0; i < 1000; ++i) {
        QString headword = i % 50 == 0 ? FormWords[i / 50 % FormWords.size()]
                                       : word(random) + QLatin1Char(' ') + word(random);
        headword[0] = headword[0].toUpper();
        out.append(model::Entry{headword, formsDescription(random, i, length)});
    }
    return out;
}

QList<model::Entry> entries(int length) {
    Random random;
    QList<model::Entry> out;
    for (int i = 0; i < 1000; ++i) {
        QString headword = word(random) + QLatin1Char(' ') + word(random);
        headword[0] = headword[0].toUpper();
        out.append(model::Entry{headword, description(random, i, length)});
    }
    return out;
}

// The program's resident memory, in bytes; 0 where the system does not tell.
double residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
        }
    }
    return 0;
}

constexpr double MiB = 1024.0 * 1024.0;

QList<model::Entry> readAnew(const QList<model::Entry>& entries) {
    QList<model::Entry> out;
    for (const model::Entry& entry : entries) {
        out.append(model::Entry{QString(entry.headword.constData(), entry.headword.size()),
                                QString(entry.description.constData(), entry.description.size())});
    }
    return out;
}

// The worst keystroke of the phrase typed into the dialog's field, each drawn at once; -1 when
// the database cannot be made. opening: how long the dialog's first opening took, its index
// built or under way; indexReady: how long until a word typed at once was found.
double dialogKeystroke(const QList<model::Entry>& database, const QString& phrase, int repetitions,
                       QString& worstTyped, double& opening, double& indexReady,
                       const model::WordForms& forms) {
    QTemporaryDir dir;
    store::EntryStore saver(dir.path());
    bool filled = saver.tables().appendAuthor(QStringLiteral("Autor"));
    for (const model::Entry& entry : database) {
        filled = saver.tables().appendEntry(entry.headword, entry.description) && filled;
    }
    model::EntryDatabase model(dir.path());
    const auto saved = saver.save();
    if (!filled || !dir.isValid() || !saved.ok() || saved.value().notice || !model.load().ok() ||
        model.count() != database.size()) {
        return -1;
    }
    search::SearchDialog dialog(model, forms);
    QElapsedTimer sinceOpening;
    sinceOpening.start();
    opening = elapsedMs([&] { dialog.open(); });
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("Szukaj"));
    // A large database's index is made meanwhile: a word typed at once is found when it is.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("Wyniki"));
    QKeyEvent first(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, phrase.left(1));
    QCoreApplication::sendEvent(field, &first);
    while (list->model()->index(0, 0).data().toString() == search::SearchDialog::Indexing &&
           sinceOpening.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    indexReady = double(sinceOpening.nsecsElapsed()) / 1e6;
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

// The search alone, keystroke by keystroke: the worst keystroke, and the whole phrase against
// the floor's.
struct Typing {
    double worst = 0;
    QString worstTyped;
    double worstEvery = 0; // the excerpts of every hit at once
    double total = 0;
    double totalFloor = 0;
};

Typing typeAlone(const model::EntrySearch& search, const QList<model::Entry>& database,
                 const QString& phrase, int repetitions, int floorRepetitions,
                 qsizetype& checksum) {
    // The rows of hits a list shows at once, whose texts a keystroke makes.
    const int shownRows = 12;
    Typing out;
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
            if (i < floorRepetitions) {
                floors.push_back(elapsedMs([&] {
                    floorHits = 0;
                    for (const model::Entry& entry : database) {
                        if (entry.headword.contains(query, Qt::CaseInsensitive) ||
                            entry.description.contains(query, Qt::CaseInsensitive)) {
                            ++floorHits;
                        }
                    }
                }));
            }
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
        if (time > out.worst) {
            out.worst = time;
            out.worstTyped = query;
        }
        out.total += time;
        out.totalFloor += floor;
        out.worstEvery = std::max(out.worstEvery, median(everyTimes));
    }
    return out;
}

// The least an index of the texts can do: fold every character once.
double foldingFloor(const QList<model::Entry>& database, int repetitions, qsizetype& checksum) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        times.push_back(elapsedMs([&] {
            uint32_t sum = 0;
            for (const model::Entry& entry : database) {
                for (const QString* text : {&entry.headword, &entry.description}) {
                    for (const QChar c : *text) {
                        sum += model::withoutMarks(c.unicode());
                    }
                }
            }
            checksum += sum;
        }));
    }
    return median(times);
}

// The index brought from `from` to `to`, timed, the median of the repetitions.
double updateMs(const QList<model::Entry>& from, const QList<model::Entry>& to, int repetitions,
                int& indexed) {
    model::EntrySearch search;
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        search.setEntries(from);
        times.push_back(elapsedMs([&] { search.setEntries(to); }));
        indexed = search.lastIndexed();
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QString phrase = QStringLiteral("wzgorzem zamkowym");
    const int repetitions = 51;
    qsizetype checksum = 0;
    const model::WordForms noForms;

    // 1000 entries of 300 characters.
    const QList<model::Entry> database = entries(300);
    model::EntrySearch search;
    std::vector<double> builds;
    for (int i = 0; i < repetitions; ++i) {
        builds.push_back(elapsedMs([&] { search.setEntries(QList<model::Entry>()); }) +
                         elapsedMs([&] { search.setEntries(database); }));
    }
    const Typing typing = typeAlone(search, database, phrase, repetitions, repetitions, checksum);
    std::printf("database: %lld entries of %lld characters; \"%s\" typed, medians of %d runs\n",
                static_cast<long long>(database.size()),
                static_cast<long long>(database.first().description.size()),
                phrase.toUtf8().constData(), repetitions);
    std::printf("the search alone: %.3f ms at worst (\"%s\"); the index %.3f ms; the excerpts of "
                "every hit at once %.3f ms at worst\n",
                typing.worst, typing.worstTyped.toUtf8().constData(), median(builds),
                typing.worstEvery);
    QString dialogTyped;
    double smallOpening = 0;
    double smallReady = 0;
    const double dialog = dialogKeystroke(database, phrase, repetitions, dialogTyped, smallOpening,
                                          smallReady, noForms);
    if (dialog < 0) {
        std::fprintf(stderr, "the database cannot be made\n");
        return 1;
    }
    std::printf("the dialog, its list drawn: worst keystroke \"%s\"\n",
                dialogTyped.toUtf8().constData());
    std::printf("search %.3f ms per keystroke at 1000 entries (target <= 5)\n", dialog);
    std::printf("search ratio %.2f x floor (the whole phrase %.3f ms, a contains scan's %.3f ms)\n",
                typing.total / typing.totalFloor, typing.total, typing.totalFloor);

    // 1000 entries of 32 766 characters, the most the database holds.
    const int longest = 32766;
    const int few = 5;
    const QList<model::Entry> large = entries(longest);
    double textBytes = 0;
    for (const model::Entry& entry : large) {
        textBytes += double(entry.headword.size() + entry.description.size()) * sizeof(QChar);
    }
    // The memory first, before any other index has been made and let go.
    const double before = residentBytes();
    Random another;
    QList<model::Entry> added = large;
    added.append(model::Entry{QStringLiteral("Nowe hasło"), description(another, 7, longest)});
    std::vector<double> largeBuilds;
    double indexResident = 0;
    double afterUpdates = 0;
    size_t indexBytes = 0;
    {
        model::EntrySearch kept;
        largeBuilds.push_back(elapsedMs([&] { kept.setEntries(large); }));
        indexResident = residentBytes() - before;
        indexBytes = kept.indexBytes();
        for (int i = 0; i < 8; ++i) {
            kept.setEntries(i % 2 == 0 ? added : large);
        }
        afterUpdates = residentBytes() - before;
    }
    for (int i = 1; i < few; ++i) {
        model::EntrySearch fresh;
        largeBuilds.push_back(elapsedMs([&] { fresh.setEntries(large); }));
    }
    const double buildFloor = foldingFloor(large, few, checksum);
    std::printf("\ndatabase: 1000 entries of %d characters (%.1f MiB of text)\n", longest,
                textBytes / MiB);
    std::printf("index build %.1f ms, %.2f x floor (folding every character once %.1f ms; "
                "target <= 150 ms)\n",
                median(largeBuilds), median(largeBuilds) / buildFloor, buildFloor);
    std::printf("index memory %.1f MiB, %.2f x the texts' size (resident memory %.1f MiB more "
                "than without it, %.1f MiB after eight updates that add an entry and delete it)\n",
                double(indexBytes) / MiB, double(indexBytes) / textBytes, indexResident / MiB,
                afterUpdates / MiB);

    // One description indexed on its own: the least an update that indexes the entry that
    // changed can do.
    std::vector<double> ones;
    for (int i = 0; i < few; ++i) {
        model::EntrySearch one;
        ones.push_back(elapsedMs([&] { one.setEntries({added.last()}); }));
    }
    const double oneFloor = median(ones);
    QList<model::Entry> deleted = large;
    deleted.removeAt(500);
    QList<model::Entry> corrected = large;
    corrected[300].description = added.last().description;
    std::vector<double> compares;
    const QList<model::Entry> anew = readAnew(large);
    for (int i = 0; i < few; ++i) {
        compares.push_back(elapsedMs([&] {
            for (qsizetype e = 0; e < large.size(); ++e) {
                checksum += large[e].description == anew[e].description ? 1 : 0;
            }
        }));
    }
    const double compareFloor = median(compares);
    const struct {
        const char* what;
        const QList<model::Entry>& to;
        double floor;
    } updates[] = {
        {"an entry added", added, oneFloor},
        {"an entry deleted", deleted, oneFloor},
        {"a description corrected", corrected, oneFloor},
        {"the database read anew (equal texts, none shared)", anew, compareFloor},
    };
    std::printf("index update, against indexing one description alone (%.2f ms) or, read anew, "
                "comparing every text once (%.2f ms):\n",
                oneFloor, compareFloor);
    for (const auto& update : updates) {
        int indexed = 0;
        const double time = updateMs(large, update.to, few, indexed);
        std::printf("  %s: %.2f ms, %.2f x floor, %d descriptions indexed anew\n", update.what,
                    time, time / update.floor, indexed);
    }
    model::EntrySearch largeSearch;
    largeSearch.setEntries(large);
    const Typing largeTyping = typeAlone(largeSearch, large, phrase, 21, 3, checksum);
    std::printf("the search alone: %.3f ms at worst (\"%s\"), %.3f x floor over the phrase\n",
                largeTyping.worst, largeTyping.worstTyped.toUtf8().constData(),
                largeTyping.total / largeTyping.totalFloor);
    QString largeTyped;
    double largeOpening = 0;
    double largeReady = 0;
    const double largeDialog =
        dialogKeystroke(large, phrase, 21, largeTyped, largeOpening, largeReady, noForms);
    if (largeDialog < 0) {
        std::fprintf(stderr, "the database cannot be made\n");
        return 1;
    }
    std::printf("the dialog's first opening %.1f ms, %.2f x its opening at 300 characters "
                "(%.1f ms; target <= 150 ms); a word typed at once found after %.1f ms, "
                "%.2f x the index build\n",
                largeOpening, largeOpening / smallOpening, smallOpening, largeReady,
                largeReady / median(largeBuilds));
    std::printf("search %.3f ms per keystroke at 1000 entries of %d characters (\"%s\"; target "
                "<= 5)\n",
                largeDialog, longest, largeTyped.toUtf8().constData());

    // The same with the Polish dictionary of word forms, on texts half of real Polish words
    // in their forms: the dictionary read, the index built, the keystrokes.
    const model::WordForms forms({QStringLiteral("/usr/share/hunspell")});
    const double dictionaryMs = elapsedMs([&] { checksum += forms.available() ? 1 : 0; });
    if (!forms.available()) {
        std::fprintf(stderr, "no Polish dictionary in /usr/share/hunspell (hunspell-pl)\n");
        return 1;
    }
    const QString formsPhrase = QStringLiteral("nad wiśle");
    std::printf("\nwith the word forms of the Polish dictionary (read in %.1f ms), \"%s\" typed\n",
                dictionaryMs, formsPhrase.toUtf8().constData());
    for (const int length : {300, longest}) {
        const QList<model::Entry> texts = formsEntries(length);
        const int runs = length == 300 ? repetitions : 3;
        std::vector<double> formBuilds;
        std::vector<double> plainBuilds;
        for (int i = 0; i < runs; ++i) {
            // Each build meets the words anew: the dictionary keeps the forms it has found.
            const model::WordForms fresh({QStringLiteral("/usr/share/hunspell")});
            (void)fresh.available();
            model::EntrySearch withForms(&fresh);
            formBuilds.push_back(elapsedMs([&] { withForms.setEntries(texts); }));
            model::EntrySearch plain;
            plainBuilds.push_back(elapsedMs([&] { plain.setEntries(texts); }));
        }
        model::EntrySearch withForms(&forms);
        withForms.setEntries(texts);
        const Typing formTyping =
            typeAlone(withForms, texts, formsPhrase, length == 300 ? repetitions : 11, 3, checksum);
        std::printf("1000 entries of %d characters: index build %.1f ms with the forms, %.2f x "
                    "the build without them (%.1f ms); index memory %.1f MiB; the search alone "
                    "%.3f ms at worst (\"%s\")\n",
                    length, median(formBuilds), median(formBuilds) / median(plainBuilds),
                    median(plainBuilds), double(withForms.indexBytes()) / MiB, formTyping.worst,
                    formTyping.worstTyped.toUtf8().constData());
        QString formsTyped;
        double formsOpening = 0;
        double formsReady = 0;
        const double formsDialog = dialogKeystroke(texts, formsPhrase, length == 300 ? 21 : 5,
                                                   formsTyped, formsOpening, formsReady, forms);
        if (formsDialog < 0) {
            std::fprintf(stderr, "the database cannot be made\n");
            return 1;
        }
        std::printf("search %.3f ms per keystroke at 1000 entries of %d characters with the word "
                    "forms (\"%s\"; target <= 5); the dialog's first opening %.1f ms, a word "
                    "typed at once found after %.1f ms\n",
                    formsDialog, length, formsTyped.toUtf8().constData(), formsOpening, formsReady);
    }
    if (checksum == 0) {
        std::fprintf(stderr, "the search found nothing\n");
        return 1;
    }
    return 0;
}
