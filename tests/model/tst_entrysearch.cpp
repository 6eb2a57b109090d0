// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntrySearch.h"

#include <QTest>

using model::Entry;
using model::EntrySearch;

namespace {

// The entries the searches run over, in the database's order (slot 1 first).
const QList<Entry> Entries = {
    {"Wawel", "Wzgórze nad Wisłą, na nim zamek i katedra."},
    {"Gród", "Osada obronna pod Wzgórzem Zamkowym."},
    {"Łódź", "Miasto włókniarzy; ŁÓDKA to co innego."},
    {"Żubr", "Największy ssak Puszczy Białowieskiej."},
    {"Zamość", "Miasto idealne, zbudowane dla Jana Zamoyskiego w 1580 roku."},
    {"ósemka", "Liczba 8 w mowie potocznej."},
    {"Ábel", "Imię węgierskie, jak Ödön."},
    {"<b>Znacznik</b>", "Opis z <i>HTML</i> & \"cudzysłowem\"."},
    {"Gród", "Drugi gród o tej samej nazwie."},
    {"Morskie Oko", "Jezioro w górach."},
    {"Upał", "Gorąca pora roku."},
    {"Ameryka", "Oko cyklonu nad oceanem."},
    {"Okoń", "Ryba słodkowodna."},
};

// Each hit as "slot headword", for readable failures.
QStringList shown(const QList<model::SearchHit>& hits) {
    // Slots count from 1, as the entries do in the database's order, so "2 Gród" and "9 Gród" tell
    // two entries with one headword apart.
    QStringList out;
    for (const model::SearchHit& hit : hits) {
        out << QStringLiteral("%1 %2").arg(hit.slot).arg(hit.headword);
    }
    return out;
}

} // namespace

class TestEntrySearch : public QObject {
    Q_OBJECT

private slots:
    void findsEveryWordAsAWordBeginning_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("marks left out") << "wzgorzem zamk" << QStringList{"2 Gród"};
        QTest::newRow("marks typed") << "Wzgórzem Zamkowym" << QStringList{"2 Gród"};
        QTest::newRow("a mark typed apart")
            << QString::fromUtf8("wzgo\u0301rzem") << QStringList{"2 Gród"};
        QTest::newRow("letter case") << "wZGÓRZEM" << QStringList{"2 Gród"};
        QTest::newRow("capitals with marks") << "ŁÓDKA" << QStringList{"3 Łódź"};
        QTest::newRow("ł has no mark to drop") << "lodz" << QStringList{"3 Łódź"};
        QTest::newRow("the headword's words") << "zub" << QStringList{"4 Żubr"};
        QTest::newRow("other Latin marks") << "abel odon" << QStringList{"7 Ábel"};
        QTest::newRow("words in headword and description")
            << "zamosc 1580" << QStringList{"5 Zamość"};
        QTest::newRow("the order of the words is free") << "roku jana" << QStringList{"5 Zamość"};
        QTest::newRow("every word must match") << "zamosc wisla" << QStringList{};
        QTest::newRow("a word's middle does not match") << "amek" << QStringList{};
        QTest::newRow("nor its end") << "dra" << QStringList{};
        QTest::newRow("a longer word than the text's") << "zamkowymi" << QStringList{};
        QTest::newRow("digits are words") << "8" << QStringList{"6 ósemka"};
        QTest::newRow("punctuation parts words") << "wlokniarzy;lodka" << QStringList{"3 Łódź"};
        QTest::newRow("markup in an entry is text")
            << "znacznik html" << QStringList{"8 <b>Znacznik</b>"};
        QTest::newRow("markup in a query is separators")
            << "<i>html</i>" << QStringList{"8 <b>Znacznik</b>"};
        QTest::newRow("a word shared by several, in Polish order")
            << "miasto" << QStringList{"3 Łódź", "5 Zamość"};
        QTest::newRow("equal headwords by slot") << "grod" << QStringList{"2 Gród", "9 Gród"};
        QTest::newRow("one letter")
            << "w" << QStringList{"1 Wawel",        "7 Ábel",   "2 Gród",  "3 Łódź",
                                  "10 Morskie Oko", "6 ósemka", "5 Zamość"};
        // A letter typed with its marks matches that letter only, one typed without them
        // matches it with any marks or none.
        QTest::newRow("a mark typed is kept") << "góra" << QStringList{"10 Morskie Oko"};
        QTest::newRow("no mark typed matches both")
            << "gora" << QStringList{"10 Morskie Oko", "11 Upał"};
        QTest::newRow("the other mark") << "gorą" << QStringList{"11 Upał"};
        QTest::newRow("a capital with its mark") << "GÓRACH" << QStringList{"10 Morskie Oko"};
        QTest::newRow("marks on some letters only") << "lódka" << QStringList{"3 Łódź"};
        QTest::newRow("ł typed is ł") << "łodka" << QStringList{"3 Łódź"};
        QTest::newRow("a mark the text lacks") << "wzgorzęm" << QStringList{};
        // Headwords that begin with the words first, then headwords that hold them, then the
        // descriptions; each in the list's order.
        QTest::newRow("headwords first")
            << "oko" << QStringList{"13 Okoń", "10 Morskie Oko", "12 Ameryka"};
        QTest::newRow("a headword's beginning, then a description")
            << "zam" << QStringList{"5 Zamość", "2 Gród", "1 Wawel"};
        QTest::newRow("the first word typed begins the headword")
            << "oko morskie" << QStringList{"10 Morskie Oko"};
        QTest::newRow("no hit") << "xyz" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("separators only") << " ,.;- " << QStringList{};
    }
    void findsEveryWordAsAWordBeginning() {
        QFETCH(QString, query);
        QFETCH(QStringList, hits);
        EntrySearch search;
        search.setEntries(Entries);
        QCOMPARE(shown(search.find(query)), hits);
    }

    // The hits come as the main list shows the headwords: Polish letters after their plain
    // ones, capitals and small letters side by side, equal headwords as the database has them.
    void hitsComeInTheListsOrder() {
        // The words are chosen so that simpler orders fail. With marks ignored, ąb would come
        // before ala and żaba before Zebra; as letters of their own, ą follows a, and ź and ż
        // follow z in that order. The two Lis keep the order of their slots, 4 and 10.
        const QStringList headwords = {"żaba", "Zebra", "łoś", "Lis",    "ala",
                                       "ąb",   "ćma",   "Cma", "źrebię", "Lis"};
        QList<Entry> entries;
        // The same description for each entry lets a single query hit them all, so the result
        // shows nothing but the order.
        for (const QString& headword : headwords) {
            entries.append({headword, QStringLiteral("Wspólne słowo.")});
        }
        EntrySearch search;
        search.setEntries(entries);
        QCOMPARE(shown(search.find(QStringLiteral("wspolne"))),
                 (QStringList{"5 ala", "6 ąb", "8 Cma", "7 ćma", "4 Lis", "10 Lis", "3 łoś",
                              "2 Zebra", "9 źrebię", "1 żaba"}));
    }

    void aNewIndexReplacesTheOld() {
        EntrySearch search;
        search.setEntries(Entries);
        search.setEntries({{"Buk", "Drzewo liściaste."}});
        QCOMPARE(search.count(), 1);
        QCOMPARE(shown(search.find(QStringLiteral("drzewo"))), QStringList{"1 Buk"});
        QCOMPARE(shown(search.find(QStringLiteral("wzgorzem"))), QStringList{});
        // Slot 2 existed in the first index and is beyond the end of the new one. Asking for it
        // gives an empty text, not something left from the old entries.
        QCOMPARE(search.excerpt(2, QStringLiteral("drzewo")), model::MarkedText{});
        search.setEntries({});
        QCOMPARE(shown(search.find(QStringLiteral("drzewo"))), QStringList{});
    }

    // The index follows a change by indexing only the descriptions it does not hold, and then
    // finds what an index made afresh finds.
    void theIndexFollowsTheEntries_data() {
        QTest::addColumn<QList<Entry>>("after");
        QTest::addColumn<int>("indexedAnew");
        // What a database read anew from the disk holds: equal texts, none of them shared.
        const auto readAnew = [](QList<Entry> entries) {
            for (Entry& entry : entries) {
                entry.headword = QString(entry.headword.constData(), entry.headword.size());
                entry.description =
                    QString(entry.description.constData(), entry.description.size());
            }
            return entries;
        };
        QList<Entry> withoutFourth = Entries;
        withoutFourth.removeAt(3);
        QList<Entry> renamed = Entries;
        renamed[4].headword = QStringLiteral("Ordynacja");
        QList<Entry> described = Entries;
        described[1].description = QStringLiteral("Osada nad rzeką, dziś wieś.");
        QTest::newRow("nothing changed") << Entries << 0;
        QTest::newRow("an entry added")
            << (Entries + QList<Entry>{{"Buk", "Drzewo liściaste."}}) << 1;
        QTest::newRow("an entry deleted, the rest moved up") << withoutFourth << 0;
        QTest::newRow("a headword corrected") << renamed << 0;
        QTest::newRow("a description corrected") << described << 1;
        QTest::newRow("read anew") << readAnew(Entries) << 0;
        QTest::newRow("another copy deleted one, read anew") << readAnew(withoutFourth) << 0;
        QTest::newRow("every entry another") << QList<Entry>{{"Buk", "Drzewo liściaste."}} << 1;
        QTest::newRow("none left") << QList<Entry>{} << 0;
    }
    void theIndexFollowsTheEntries() {
        QFETCH(QList<Entry>, after);
        QFETCH(int, indexedAnew);
        EntrySearch search;
        search.setEntries(Entries);
        QCOMPARE(search.lastIndexed(), Entries.size());
        search.setEntries(after);
        QCOMPARE(search.lastIndexed(), indexedAnew);
        QCOMPARE(search.count(), after.size());
        EntrySearch afresh;
        afresh.setEntries(after);
        for (const QString query : {"w", "grod", "gora", "góra", "oko", "zam", "ordyn", "osada",
                                    "drzewo", "miasto", "ssak"}) {
            const QList<model::SearchHit> hits = search.find(query);
            QCOMPARE(shown(hits), shown(afresh.find(query)));
            for (const model::SearchHit& hit : hits) {
                QCOMPARE(search.excerpt(hit.slot, query), afresh.excerpt(hit.slot, query));
                QCOMPARE(search.headword(hit.slot, query), afresh.headword(hit.slot, query));
            }
        }
    }

    void theExcerptMarksTheMatchingWords_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");
        // A match marks the whole word, not just the typed beginning: "zamk" makes all of Zamkowym
        // bold, with the full stop left outside.
        QTest::newRow("a short description whole")
            << "Osada obronna pod Wzgórzem Zamkowym."
            << "wzgorzem zamk"
            << "Osada obronna pod Wzgórzem Zamkowym."
            << "Osada obronna pod <b>Wzgórzem</b> <b>Zamkowym</b>.";
        QTest::newRow("each matching word, repeats too")
            << "Zamek, zamki i zamczyska."
            << "zam"
            << "Zamek, zamki i zamczyska."
            << "<b>Zamek</b>, <b>zamki</b> i <b>zamczyska</b>.";
        // The entry's own tags, ampersand and quotes are escaped in the html, while the b tags put
        // around the matches stay as markup. The plain text keeps the characters as they are.
        QTest::newRow("the entry's text escaped")
            << "Opis z <i>HTML</i> & \"cudzysłowem\"."
            << "html cudz"
            << "Opis z <i>HTML</i> & \"cudzysłowem\"."
            << "Opis z &lt;i&gt;<b>HTML</b>&lt;/i&gt; &amp; &quot;<b>cudzysłowem</b>&quot;.";
        const QString longText = QStringLiteral(
            "Początek opisu, który jest dość długi i ciągnie się przez wiele słów, zanim dojdzie "
            "do miejsca, gdzie stoi gród pod Wzgórzem Zamkowym, a potem jeszcze długo opowiada "
            "o dziejach okolicy i jej ludzi.");
        QTest::newRow("a long one cut around the first match")
            << longText << "zamkowym"
            << "…stoi gród pod Wzgórzem Zamkowym, a potem jeszcze długo opowiada o dziejach…"
            << "…stoi gród pod Wzgórzem <b>Zamkowym</b>, a potem jeszcze długo opowiada o "
               "dziejach…";
        // The test gives its entry the headword Hasło, so the query does match the entry, but
        // nothing in the description. The excerpt then starts at the beginning and has no marks.
        QTest::newRow("from its start when only the headword matches")
            << longText << "hasło"
            << "Początek opisu, który jest dość długi i ciągnie się przez wiele słów, zanim…"
            << "Początek opisu, który jest dość długi i ciągnie się przez wiele słów, zanim…";
        // Too little text follows the match to fill the excerpt, so more is taken from before it,
        // and the ellipsis stands at the front alone.
        QTest::newRow("to its end when the match is near it")
            << longText << "ludz"
            << "…Zamkowym, a potem jeszcze długo opowiada o dziejach okolicy i jej ludzi."
            << "…Zamkowym, a potem jeszcze długo opowiada o dziejach okolicy i jej <b>ludzi</b>.";
        // What counts is the place in the text, not the order in the query: Początek is typed
        // second but comes first in the description. Wzgórzem lies beyond the cut, so it is not
        // marked.
        QTest::newRow("the first match in the description anchors it")
            << longText << "wzgorzem poczatek"
            << "Początek opisu, który jest dość długi i ciągnie się przez wiele słów, zanim…"
            << "<b>Początek</b> opisu, który jest dość długi i ciągnie się przez wiele słów, "
               "zanim…";
    }
    void theExcerptMarksTheMatchingWords() {
        QFETCH(QString, description);
        QFETCH(QString, query);
        QFETCH(QString, plain);
        QFETCH(QString, html);
        EntrySearch search;
        search.setEntries({{QStringLiteral("Hasło"), description}});
        const model::MarkedText excerpt = search.excerpt(1, query);
        QCOMPARE(excerpt.plain, plain);
        QCOMPARE(excerpt.html, html);
    }

    void theHeadwordIsMarkedAndEscaped() {
        EntrySearch search;
        search.setEntries(Entries);
        QCOMPARE(search.headword(8, QStringLiteral("znacz")),
                 (model::MarkedText{"&lt;b&gt;<b>Znacznik</b>&lt;/b&gt;", "<b>Znacznik</b>"}));
        QCOMPARE(search.headword(5, QStringLiteral("zamosc")),
                 (model::MarkedText{"<b>Zamość</b>", "Zamość"}));
        QCOMPARE(search.headword(5, QStringLiteral("wawel")),
                 (model::MarkedText{"Zamość", "Zamość"}));
        QCOMPARE(search.headword(0, QStringLiteral("zamosc")), model::MarkedText{});
        QCOMPARE(search.headword(14, QStringLiteral("zamosc")), model::MarkedText{});
    }
};

QTEST_GUILESS_MAIN(TestEntrySearch)
#include "tst_entrysearch.moc"
