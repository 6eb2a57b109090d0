// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Program.h"

#include "app/ZorStart.h"
#include "editing/ImportDialog.h"
#include "editing/NoweHaslo.h"
#include "editing/PoprawHaslo.h"
#include "info/Aktualizacja.h"
#include "info/Autorzy.h"
#include "info/Info.h"
#include "main_window/SzukajWOpisach.h"
#include "main_window/Zor.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>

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
    , m_lostChanges(m_model, *m_services.messages, [this] { return m_zor.get(); }) {}

Program::~Program() = default;

void Program::start() {
    zorStart();
}

void Program::end(int exitCode) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_exitCode = exitCode;
    if (m_zor) {
        m_zor->shutDown();
    }
    if (m_zorStart) {
        m_zorStart->shutDown();
    }
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             m_noweHaslo.get(), m_importDialog.get(), m_autorzy.get(), m_aktualizacja.get(),
             m_info.get(), m_szukaj.get(), m_poprawHaslo.get()}) {
        if (dialog) {
            dialog->hide();
        }
    }
    m_services.quit(exitCode);
}

ZorStart& Program::zorStart() {
    if (!m_zorStart) {
        m_zorStart = std::make_unique<ZorStart>(
            m_model, *m_services.messages, [this]() -> Zor& { return zor(); }, m_services.screen);
        QObject::connect(m_zorStart.get(), &ZorStart::loaded, m_zorStart.get(), [this] {
            zor().show();
            afterFirstPaint(zor());
        });
        QObject::connect(m_zorStart.get(), &ZorStart::refused, m_zorStart.get(),
                         [this] { end(1); });
        m_zorStart->Form_Load();
    }
    return *m_zorStart;
}

Zor& Program::zor() {
    if (!m_zor) {
        m_zor = std::make_unique<Zor>(m_model, *m_services.messages, *m_services.opener,
                                      m_services.makePlayer(), musicFolder(), m_wordForms);
        connectMainWindow(*m_zor);
        m_zor->Form_Load();
    }
    return *m_zor;
}

// The music engine loads once the main window is on the screen, so that start-up never waits
// for it; the player keeps the commands the main window gives it until then.
void Program::afterFirstPaint(Zor& main) {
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
void Program::connectMainWindow(Zor& main) {
    QObject::connect(&main, &Zor::newEntryRequested, &main, [this] { noweHaslo().open(); });
    QObject::connect(&main, &Zor::importRequested, &main, [this] { importDialog().open(); });
    QObject::connect(&main, &Zor::deletionRequested, &main, [this](const QString& chosen) {
        m_deletion.mnuUsun_Click(m_zor.get(), chosen);
    });
    QObject::connect(&main, &Zor::authorsRequested, &main, [this] {
        Autorzy& dialog = autorzy();
        dialog.fillList();
        dialog.open();
    });
    QObject::connect(&main, &Zor::updateRequested, &main, [this] { aktualizacja().open(); });
    QObject::connect(&main, &Zor::creditsRequested, &main, [this] { info().open(); });
    QObject::connect(&main, &Zor::exitConfirmed, &main, [this] { end(0); });
    QObject::connect(&main, &Zor::searchRequested, &main, [this] { szukaj().open(); });
    QObject::connect(&main, &Zor::lookUpMissed, &main, [this](const QString& word) {
        SzukajWOpisach& search = szukaj();
        search.open();
        search.lookFor(word);
    });
    // The text size the user chose is kept for the next start.
    if (!m_services.settingsFile.isEmpty()) {
        QSettings settings(m_services.settingsFile, QSettings::IniFormat);
        // A size the file does not hold as a number is the size designed.
        bool number = false;
        const int percent = settings.value(TextSizeKey).toInt(&number);
        main.setTextSize(number ? percent : 100);
    }
    QObject::connect(&main, &Zor::textSizeChanged, &main, [this](int percent) {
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
    QObject::connect(&main, &Zor::correctionRequested, &main, [this](const QString& chosen) {
        poprawHaslo().mnuPopraw_Click(m_zor.get(), chosen);
    });
    QObject::connect(&main, &Zor::undoRequested, &main,
                     [this] { m_undo.mnuCofnij_Click(m_zor.get()); });
    QObject::connect(&main, &Zor::redoRequested, &main,
                     [this] { m_undo.mnuPonow_Click(m_zor.get()); });
}

// Made hidden on first use, and told which window they are opened from, which is also the
// window they belong to: the window system keeps them above it.
template <typename Window>
Window& Program::dialog(std::unique_ptr<Window>& slot, const std::function<Window*()>& make) {
    if (!slot) {
        slot.reset(make());
        slot->setMainWindow(&zor());
        slot->setOwner(&zor());
    }
    return *slot;
}

NoweHaslo& Program::noweHaslo() {
    return dialog<NoweHaslo>(m_noweHaslo,
                             [this] { return new NoweHaslo(m_model, *m_services.messages); });
}

ImportDialog& Program::importDialog() {
    return dialog<ImportDialog>(m_importDialog,
                                [this] { return new ImportDialog(m_model, *m_services.messages); });
}

Autorzy& Program::autorzy() {
    return dialog<Autorzy>(m_autorzy, [this] { return new Autorzy(m_model); });
}

Aktualizacja& Program::aktualizacja() {
    return dialog<Aktualizacja>(m_aktualizacja,
                                [this] { return new Aktualizacja(*m_services.opener); });
}

SzukajWOpisach& Program::szukaj() {
    return dialog<SzukajWOpisach>(m_szukaj, [this] {
        auto* dialog = new SzukajWOpisach(m_model, m_wordForms);
        // The hit chosen becomes the main list's current item, its own description shown with
        // the words found marked.
        QObject::connect(dialog, &SzukajWOpisach::entryChosen, &zor(),
                         [this](int slot, const QString&, const QString& query) {
                             m_zor->showFound(slot, query);
                         });
        return dialog;
    });
}

PoprawHaslo& Program::poprawHaslo() {
    return dialog<PoprawHaslo>(m_poprawHaslo,
                               [this] { return new PoprawHaslo(m_model, *m_services.messages); });
}

Info& Program::info() {
    return dialog<Info>(m_info, [this] { return new Info(*m_services.opener); });
}
