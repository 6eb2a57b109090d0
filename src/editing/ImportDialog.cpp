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
    m_fileList = new toolkit::FileListBox(this);
    m_fileList->setObjectName(QStringLiteral("File"));
    m_fileList->setGeometry(place(240, 240, 4095, 4410));
    m_fileList->setFont(toolkit::formFont(9.75));
    toolkit::blackAndWhite(m_fileList);
    toolkit::frameField(m_fileList);
    m_fileList->setAccessibleName(QStringLiteral("Pliki z hasłami"));
    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("Label2"));
    m_okButton->setGeometry(place(720, 4800, 1215, 375));
    m_cancelButton = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("Label1"));
    m_cancelButton->setGeometry(place(2520, 4800, 1215, 375));
    m_outline = new toolkit::Outline(Qt::white, 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 4560, 5415));

    // The list has the keyboard when the dialog opens; Enter reads the file, Esc cancels.
    setTabOrder(m_fileList, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setKeyButtons(m_okButton, m_cancelButton);
    setFirstFocus(m_fileList);

    connect(m_okButton, &toolkit::LabelButton::clicked, this, &ImportDialog::importChosenFile);
    connect(m_cancelButton, &toolkit::LabelButton::clicked, this, &ImportDialog::cancel);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &ImportDialog::cancel);
    showFolder();
}

void ImportDialog::showFolder() {
    m_fileList->setPath(m_model.folder());
}

void ImportDialog::showEvent(QShowEvent* event) {
    // A file copied into the folder while the program runs is offered too.
    m_fileList->refresh();
    BorderlessDialog::showEvent(event);
}

void ImportDialog::importChosenFile() {
    const QString name = m_fileList->fileName();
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

void ImportDialog::cancel() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

} // namespace editing
