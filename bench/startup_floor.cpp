// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The fair floor of Korvalen's start-up: the least a Qt program does for the same visible
// sequence. A 300x120 splash with the program's picture and the hourglass pointer is shown
// and painted; then the database beside the program is read and unscrambled and its
// headwords sorted with the Polish collator; then an 800x600 main window with the menus, the
// edit field over a list view of the sorted headwords (a QListView over a QStringListModel),
// the text box, the count label and the pictures is shown, and the splash hidden. It stays up
// until it is killed (startup_bench watches it from outside).
#include "store/CodePage.h"
#include "store/LineScrambler.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class OnFirstPaint : public QObject {
public:
    explicit OnFirstPaint(std::function<void()> work)
        : m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_work) {
            QTimer::singleShot(0, this, std::move(m_work));
            m_work = nullptr;
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// The headwords of the database: of each record whose second line is not empty, the first.
QStringList headwords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray plain = store::unscrambleFile(file.readAll(), store::ProgramShiftAmounts);
    const QList<QByteArray> lines = plain.split('\n');
    QStringList out;
    for (qsizetype i = 0; i + 1 < lines.size();) {
        const QByteArray first = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        const QByteArray second = lines[i + 1].chopped(lines[i + 1].endsWith('\r') ? 1 : 0);
        if (second.isEmpty()) {
            i += 2;
        } else {
            out.append(store::fromCodePage(first));
            i += 3;
        }
    }
    return out;
}

QStringList sortedPolish(const QStringList& texts) {
    const QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        keys.emplace_back(collator.sortKey(texts[i]), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList out;
    out.reserve(texts.size());
    for (const auto& key : keys) {
        out.append(texts[key.second]);
    }
    return out;
}

QLabel* picture(QWidget* parent, const char* name, QRect place) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(QStringLiteral(":/pictures/") + QLatin1String(name)));
    label->setScaledContents(true);
    label->setGeometry(place);
    return label;
}

std::unique_ptr<QMainWindow> mainWindow(const QStringList& sorted) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Korvalen 1.0"));
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&Plik"));
    QMenu* entry = file->addMenu(QStringLiteral("&Hasło"));
    entry->addAction(QStringLiteral("&Nowe"));
    entry->addAction(QStringLiteral("Z &pliku"));
    entry->addAction(QStringLiteral("&Usuń"));
    file->addAction(QStringLiteral("&Muzyka"));
    file->addSeparator();
    file->addAction(QStringLiteral("&Wyjście"));
    QMenu* about = window->menuBar()->addMenu(QStringLiteral("&O programie"));
    about->addAction(QStringLiteral("A&utorzy haseł"));
    about->addAction(QStringLiteral("A&ktualizacja"));
    window->menuBar()->addAction(QStringLiteral("&Info"));

    auto* form = new QWidget;
    window->setCentralWidget(form);
    auto* field = new QLineEdit(form);
    field->setGeometry(24, 72, 273, 22);
    auto* list = new QListView(form);
    list->setGeometry(24, 94, 273, 358);
    list->setModel(new QStringListModel(sorted, list));
    auto* text = new QPlainTextEdit(form);
    text->setGeometry(312, 70, 449, 381);
    text->setReadOnly(true);
    auto* count = new QLabel(QStringLiteral("haseł:  %1").arg(sorted.size()), form);
    count->setGeometry(108, 486, 105, 20);
    picture(form, "title.jpg", {200, 0, 400, 50});
    picture(form, "banner.jpg", {336, 472, 400, 50});
    picture(form, "lewo1.jpg", {24, 480, 50, 30});
    picture(form, "prawo1.jpg", {248, 480, 50, 30});
    window->resize(800, 600);
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.setPixmap(QPixmap(QStringLiteral(":/pictures/splash.jpg")));
    splash.setScaledContents(true);
    splash.setFixedSize(300, 120);
    splash.setCursor(Qt::WaitCursor); // the hourglass over the splash is seen too
    std::unique_ptr<QMainWindow> window;
    OnFirstPaint load([&] {
        window = mainWindow(sortedPolish(
            headwords(QCoreApplication::applicationDirPath() + QStringLiteral("/dane.kvx"))));
        window->show();
        splash.hide();
    });
    splash.installEventFilter(&load);
    splash.show();
    return QApplication::exec();
}
