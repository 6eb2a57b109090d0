// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntrySearch.h"
#include "model/WordForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using model::WordForms;

// The Polish dictionary, found where the program finds it: beside the program in slowniki (the
// Windows build puts a copy beside this test), else the system's Hunspell folder.
class TestWordForms : public QObject {
    Q_OBJECT

    static QStringList programFolders() {
        return WordForms::standardFolders(QCoreApplication::applicationDirPath());
    }

    // A folder holding the dictionary the program finds, copied under the given name.
    static bool copyDictionary(const QString& to) {
        for (const QString& folder : programFolders()) {
            if (QFile::exists(folder + QStringLiteral("/pl_PL.dic"))) {
                return QDir().mkpath(to) &&
                       QFile::copy(folder + QStringLiteral("/pl_PL.aff"),
                                   to + QStringLiteral("/pl_PL.aff")) &&
                       QFile::copy(folder + QStringLiteral("/pl_PL.dic"),
                                   to + QStringLiteral("/pl_PL.dic"));
            }
        }
        return false;
    }

private slots:
    void formsOfPolishWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("form"); // empty: the word has none
        QTest::newRow("a river in the locative") << "Wiśle" << QString("wisła");
        QTest::newRow("a country, typed in lower case") << "polsce" << QString("polska");
        QTest::newRow("a city") << "Krakowie" << QString("kraków");
        QTest::newRow("a common noun") << "zamkiem" << QString("zamek");
        QTest::newRow("not a Polish word") << "qxzvw" << QString("");
        QTest::newRow("letters Latin-2 lacks") << "Ελλάδα" << QString("");
    }
    void formsOfPolishWords() {
        QFETCH(QString, word);
        QFETCH(QString, form);
        QVERIFY(WordForms::builtWithHunspell());
        const WordForms forms(programFolders());
        QVERIFY2(forms.available(), qPrintable(programFolders().join(", ")));
        const QStringList stems = forms.stems(word);
        if (form.isEmpty()) {
            QCOMPARE(stems, QStringList{});
        } else {
            QVERIFY2(stems.contains(form), qPrintable(stems.join(", ")));
        }
    }

    // The search in descriptions with the dictionary: a word typed finds its other forms.
    void searchFindsOtherForms() {
        const WordForms forms(programFolders());
        model::EntrySearch search(&forms);
        search.setEntries({{"Wisła", "Rzeka płynąca przez Kraków."},
                           {"Wawel", "Wzgórze nad Wisłą w Krakowie."},
                           {"Odra", "Rzeka na zachodzie."}});
        QStringList found;
        for (const model::SearchHit& hit : search.find(QStringLiteral("Wiśle"))) {
            found << hit.headword;
        }
        QCOMPARE(found, (QStringList{"Wisła", "Wawel"}));
    }

    // The first folder that holds both files; a folder with only one of them does not count,
    // and none at all leaves the words without forms.
    void findsTheFirstFolderWithBothFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString half = dir.filePath(QStringLiteral("half"));
        QVERIFY(QDir().mkpath(half));
        QFile aff(half + QStringLiteral("/pl_PL.aff"));
        QVERIFY(aff.open(QIODevice::WriteOnly));
        aff.close();

        QStringList folders{half};
        folders += programFolders();
        const WordForms forms(folders);
        QVERIFY(forms.stems(QStringLiteral("Wiśle")).contains(QStringLiteral("wisła")));

        const WordForms none({half, dir.filePath(QStringLiteral("missing"))});
        QVERIFY(!none.available());
        QCOMPARE(none.stems(QStringLiteral("Wiśle")), QStringList{});
    }

    // A program folder whose path has letters outside the system's 8-bit code page (on
    // Windows, where Hunspell opens files by 8-bit names) still finds its dictionary.
    void folderNamedInAnotherScript() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("Πρόγραμμα Łódź"));
        QVERIFY(copyDictionary(program + QStringLiteral("/slowniki")));
        const WordForms forms(QStringList{program + QStringLiteral("/slowniki")});
        QVERIFY(forms.available());
        QVERIFY2(forms.stems(QStringLiteral("Wiśle")).contains(QStringLiteral("wisła")),
                 qPrintable(forms.stems(QStringLiteral("Wiśle")).join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestWordForms)
#include "tst_wordforms.moc"
