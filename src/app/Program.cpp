// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Program.h"

#include "app/SplashWindow.h"
#include "editing/CorrectEntryDialog.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "info/AuthorsDialog.h"
#include "info/CreditsDialog.h"
#include "info/UpdateDialog.h"
#include "main_window/MainWindow.h"
#include "search/SearchDialog.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>

namespace app {

namespace {

// Runs its work once, when the watched widget is first painted, or after the delay should no
// paint come (a window that is never exposed is never painted).
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& watched, std::function<void()> work)
        : QObject(&watched)
        , m_work(std::move(work)) {
        watched.installEventFilter(this);
        QTimer::singleShot(FallbackMs, this, &FirstPaint::run);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // After this paint has been handed to the screen, not in the middle of it.
            QTimer::singleShot(0, this, &FirstPaint::run);
        }
        return false;
    }

private:
    static constexpr int FallbackMs = 250;

    void run() {
        if (!m_work) {
            return;
        }
        parent()->removeEventFilter(this);
        std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

// Where the settings keep the text size, in percent.
const QString TextSizeKey = QStringLiteral("widok/rozmiarTekstu");

} // namespace

Program::Program(ProgramServices services)
    : m_services(std::move(services))
    , m_wordForms(m_services.dictionaryFolders)
    , m_model(m_services.folder)
    , m_deletion(m_model, *m_services.messages)
    , m_undo(m_model, *m_services.messages)
    , m_lostChanges(m_model, *m_services.messages, [this] { return m_mainWindow.get(); })
    // The windows follow changes that other copies make on the disk while the main window is
    // shown and no dialog is open, and while the search is open, whose hits follow them too.
    , m_diskWatcher(m_model, [this] {
        return (m_mainWindow && m_mainWindow->isVisible() && m_mainWindow->isEnabled()) ||
               (m_searchDialog && m_searchDialog->isVisible());
    }) {}

Program::~Program() = default;

void Program::start() {
    splashWindow();
}

void Program::end(int exitCode) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_exitCode = exitCode;
    m_diskWatcher.stop();
    if (m_mainWindow) {
        m_mainWindow->shutDown();
    }
    if (m_splashWindow) {
        m_splashWindow->shutDown();
    }
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             m_newEntryDialog.get(), m_importDialog.get(), m_authorsDialog.get(),
             m_updateDialog.get(), m_creditsDialog.get(), m_searchDialog.get(),
             m_correctEntryDialog.get()}) {
        if (dialog) {
            dialog->hide();
        }
    }
    m_services.quit(exitCode);
}

SplashWindow& Program::splashWindow() {
    if (!m_splashWindow) {
        m_splashWindow = std::make_unique<SplashWindow>(
            m_model, *m_services.messages,
            [this]() -> main_window::MainWindow& { return mainWindow(); }, m_services.screen);
        QObject::connect(m_splashWindow.get(), &SplashWindow::loaded, m_splashWindow.get(), [this] {
            mainWindow().show();
            afterFirstPaint(mainWindow());
        });
        QObject::connect(m_splashWindow.get(), &SplashWindow::refused, m_splashWindow.get(),
                         [this] { end(1); });
        m_splashWindow->start();
    }
    return *m_splashWindow;
}

main_window::MainWindow& Program::mainWindow() {
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<main_window::MainWindow>(
            m_model, *m_services.messages, *m_services.opener, m_services.makePlayer(),
            musicFolder(), m_wordForms);
        connectMainWindow(*m_mainWindow);
        m_mainWindow->startPicturesAndMusic();
    }
    return *m_mainWindow;
}

// The music engine loads once the main window is on the screen, so that start-up never waits
// for it; the player keeps the commands the main window gives it until then.
void Program::afterFirstPaint(main_window::MainWindow& main) {
    if (!m_services.mainWindowShown) {
        return;
    }
    new FirstPaint(main, [this] {
        if (!m_ended) {
            m_services.mainWindowShown();
        }
    });
}

// The main window's commands that reach beyond it. Each dialog opens by the convention:
// the main window disabled, then the dialog shown.
void Program::connectMainWindow(main_window::MainWindow& main) {
    QObject::connect(&main, &main_window::MainWindow::newEntryRequested, &main,
                     [this] { newEntryDialog().open(); });
    QObject::connect(&main, &main_window::MainWindow::importRequested, &main,
                     [this] { importDialog().open(); });
    QObject::connect(
        &main, &main_window::MainWindow::deletionRequested, &main,
        [this](const QString& chosen) { m_deletion.deleteChosen(m_mainWindow.get(), chosen); });
    QObject::connect(&main, &main_window::MainWindow::authorsRequested, &main, [this] {
        info::AuthorsDialog& dialog = authorsDialog();
        dialog.fillList();
        dialog.open();
    });
    QObject::connect(&main, &main_window::MainWindow::updateRequested, &main,
                     [this] { updateDialog().open(); });
    QObject::connect(&main, &main_window::MainWindow::creditsRequested, &main,
                     [this] { creditsDialog().open(); });
    QObject::connect(&main, &main_window::MainWindow::exitConfirmed, &main, [this] { end(0); });
    QObject::connect(&main, &main_window::MainWindow::searchRequested, &main,
                     [this] { searchDialog().open(); });
    QObject::connect(&main, &main_window::MainWindow::lookUpMissed, &main,
                     [this](const QString& word) {
                         search::SearchDialog& dialog = searchDialog();
                         dialog.open();
                         dialog.lookFor(word);
                     });
    // The text size the user chose is kept for the next start.
    if (!m_services.settingsFile.isEmpty()) {
        QSettings settings(m_services.settingsFile, QSettings::IniFormat);
        // A size the file does not hold as a number is the size designed.
        bool number = false;
        const int percent = settings.value(TextSizeKey).toInt(&number);
        main.setTextSize(number ? percent : 100);
    }
    QObject::connect(&main, &main_window::MainWindow::textSizeChanged, &main, [this](int percent) {
        if (m_services.settingsFile.isEmpty()) {
            return;
        }
        QSettings settings(m_services.settingsFile, QSettings::IniFormat);
        settings.setValue(TextSizeKey, percent);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qDebug("The text size cannot be kept in %s", qPrintable(m_services.settingsFile));
        }
    });
    QObject::connect(&main, &main_window::MainWindow::correctionRequested, &main,
                     [this](const QString& chosen) {
                         correctEntryDialog().openFor(m_mainWindow.get(), chosen);
                     });
    QObject::connect(&main, &main_window::MainWindow::undoRequested, &main,
                     [this] { m_undo.undoLast(m_mainWindow.get()); });
    QObject::connect(&main, &main_window::MainWindow::redoRequested, &main,
                     [this] { m_undo.redoLast(m_mainWindow.get()); });
}

// Made hidden on first use, and told which window they are opened from, which is also the
// window they belong to: the window system keeps them above it.
template <typename Window>
Window& Program::dialog(std::unique_ptr<Window>& slot, const std::function<Window*()>& make) {
    if (!slot) {
        slot.reset(make());
        slot->setMainWindow(&mainWindow());
        slot->setOwner(&mainWindow());
    }
    return *slot;
}

editing::NewEntryDialog& Program::newEntryDialog() {
    return dialog<editing::NewEntryDialog>(m_newEntryDialog, [this] {
        return new editing::NewEntryDialog(m_model, *m_services.messages);
    });
}

editing::ImportDialog& Program::importDialog() {
    return dialog<editing::ImportDialog>(m_importDialog, [this] {
        return new editing::ImportDialog(m_model, *m_services.messages);
    });
}

info::AuthorsDialog& Program::authorsDialog() {
    return dialog<info::AuthorsDialog>(m_authorsDialog,
                                       [this] { return new info::AuthorsDialog(m_model); });
}

info::UpdateDialog& Program::updateDialog() {
    return dialog<info::UpdateDialog>(
        m_updateDialog, [this] { return new info::UpdateDialog(*m_services.opener); });
}

search::SearchDialog& Program::searchDialog() {
    return dialog<search::SearchDialog>(m_searchDialog, [this] {
        auto* dialog = new search::SearchDialog(m_model, m_wordForms);
        // The hit chosen becomes the main list's current item, its own description shown with
        // the words found marked.
        QObject::connect(dialog, &search::SearchDialog::entryChosen, &mainWindow(),
                         [this](int slot, const QString&, const QString& query) {
                             m_mainWindow->showFound(slot, query);
                         });
        return dialog;
    });
}

editing::CorrectEntryDialog& Program::correctEntryDialog() {
    return dialog<editing::CorrectEntryDialog>(m_correctEntryDialog, [this] {
        return new editing::CorrectEntryDialog(m_model, *m_services.messages);
    });
}

info::CreditsDialog& Program::creditsDialog() {
    return dialog<info::CreditsDialog>(
        m_creditsDialog, [this] { return new info::CreditsDialog(*m_services.opener); });
}

} // namespace app
