// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/ImportDialog.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"

namespace editing {

namespace {

const QString Title = QStringLiteral("Z pliku");

} // namespace

ImportDialog::ImportDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : BorderlessDialog(4560, 5430)
    , m_model(model)
    , m_messages(messages) {
    setObjectName(QStringLiteral("Message"));
    setAccessibleName(QStringLiteral("Wczytaj hasła z pliku"));
    File = new toolkit::FileListBox(this);
    File->setObjectName(QStringLiteral("File"));
    File->setGeometry(place(240, 240, 4095, 4410));
    File->setFont(toolkit::formFont(9.75));
    toolkit::blackAndWhite(File);
    toolkit::frameField(File);
    File->setAccessibleName(QStringLiteral("Pliki z hasłami"));
    m_ok = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Label2"));
    m_ok->setGeometry(place(720, 4800, 1215, 375));
    m_cancel = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("Label1"));
    m_cancel->setGeometry(place(2520, 4800, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(0, 0, 4560, 5415));

    // The list has the keyboard when the dialog opens; Enter reads the file, Esc cancels.
    setTabOrder(File, m_ok);
    setTabOrder(m_ok, m_cancel);
    setKeyButtons(m_ok, m_cancel);
    setFirstFocus(File);

    connect(m_ok, &toolkit::LabelButton::clicked, this, &ImportDialog::Label2_Click);
    connect(m_cancel, &toolkit::LabelButton::clicked, this, &ImportDialog::Label1_Click);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &ImportDialog::Label1_Click);
    Form_Load();
}

void ImportDialog::Form_Load() {
    File->setPath(m_model.folder());
}

void ImportDialog::showEvent(QShowEvent* event) {
    // A file copied into the folder while the program runs is offered too.
    File->refresh();
    BorderlessDialog::showEvent(event);
}

void ImportDialog::Label2_Click() {
    const QString name = File->fileName();
    if (name == model::EntryDatabase::DatabaseName) {
        return;
    }
    if (name.isEmpty()) {
        m_messages.refuse(this, Title, model::noImportFileText());
        return;
    }
    // Once the merge is saved the dialog closes; the database is then read anew, which
    // refills the windows, and last the main window comes back.
    const QMetaObject::Connection closing =
        connect(&m_model, &model::EntryDatabase::changed, this,
                [this](const model::DatabaseChange& change) {
                    if (change.kind == model::DatabaseChange::Kind::Imported) {
                        closeInOrder({Step::HideDialog, Step::EnableMain});
                    }
                });
    const model::Outcome outcome = m_model.mergeFile(name);
    disconnect(closing);
    if (!outcome.ok()) {
        m_messages.refuse(this, Title, model::messageOf(*outcome.refusal).value_or(QString()));
        if (!isVisible()) {
            // Saved and closed, but the database could not be read back: the main window
            // still comes back, with what it showed.
            closeInOrder({Step::ShowMain});
        }
        return;
    }
    if (outcome.notice) {
        m_messages.tell(this, Title, model::messageOf(*outcome.notice));
    }
    closeInOrder({Step::ShowMain});
}

void ImportDialog::Label1_Click() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

} // namespace editing
