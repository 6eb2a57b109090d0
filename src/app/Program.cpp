// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Program.h"

#include "app/ZorStart.h"
#include "editing/Message.h"
#include "editing/NoweHaslo.h"
#include "info/Aktualizacja.h"
#include "info/Autorzy.h"
#include "info/Info.h"
#include "main_window/Zor.h"
#include "store/CountText.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLabel>

Program::Program(ProgramServices services)
    : m_services(std::move(services))
    , m_store(m_services.folder) {}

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
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{m_noweHaslo.get(), m_message.get(), m_autorzy.get(),
                                         m_aktualizacja.get(), m_info.get()}) {
        if (dialog) {
            dialog->hide();
        }
    }
    m_services.quit(exitCode);
}

ZorStart& Program::zorStart() {
    if (!m_zorStart) {
        m_zorStart = std::make_unique<ZorStart>(*this);
        m_zorStart->Form_Load();
    }
    return *m_zorStart;
}

Zor& Program::zor() {
    if (!m_zor) {
        m_zor = std::make_unique<Zor>(*this);
        m_zor->Form_Load();
    }
    return *m_zor;
}

// Created hidden on first touch; they have no Load handler of their own except Message.
template <typename Window> Window& Program::dialog(std::unique_ptr<Window>& slot) {
    if (!slot) {
        slot = std::make_unique<Window>(*this);
    }
    return *slot;
}

NoweHaslo& Program::noweHaslo() {
    return dialog(m_noweHaslo);
}

Message& Program::message() {
    if (!m_message) {
        dialog(m_message).Form_Load();
    }
    return *m_message;
}

Autorzy& Program::autorzy() {
    return dialog(m_autorzy);
}

Aktualizacja& Program::aktualizacja() {
    return dialog(m_aktualizacja);
}

Info& Program::info() {
    return dialog(m_info);
}

bool Program::runSaveSequence(QWidget* parent, const QString& title,
                              const store::EntryTables& before,
                              const std::function<void()>& beforeCount) {
    const auto error = m_store.save();
    if (error && !error->databaseWritten) {
        m_store.tables() = before;
        Zor& main = zor();
        QStringList names;
        for (int i = 1; i <= before.PhraseCount; ++i) {
            names.append(before.PhraseNames[i]);
        }
        main.List->Clear();
        main.List->AddItems(names);
        messages().refuse(parent, title, error->message);
        return false;
    }
    if (error) {
        messages().tell(parent, title, error->message);
    }
    if (beforeCount) {
        beforeCount();
    }
    zor().LblHasel->setText(store::entryCountText(m_store.tables().PhraseCount));
    return true;
}
