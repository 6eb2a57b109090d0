// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Message.h"

#include "app/Program.h"
#include "app/ZorStart.h"
#include "editing/NoweHaslo.h"
#include "main_window/Zor.h"
#include "store/Merge.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QPlainTextEdit>

namespace {

// Merges the entries of a file picked from the program's folder into the store's tables, saves the
// result and refills the windows that show it. OK runs one chain: read the file, merge, swap in
// the merged tables, save, reload; a failure at a step ends the chain there. Store, message boxes
// and the other windows are all reached through the shared Program. Form_Load has to run to point
// the file list at the folder, since the constructor does not.
const QString Title = QStringLiteral("Z pliku");

// Why the merge refused the file, in Polish.
QString refusalOf(const store::MergeResult& merge, const QString& fileName) {
    // Bad text is tested first; the final return has no test of its own and takes whatever failure
    // is left to be too many authors.
    if (merge.badText) {
        return QStringLiteral("Plik „%1” nie jest poprawnym plikiem bazy haseł (wiersz %2): %3")
            .arg(fileName)
            .arg(merge.badLine)
            .arg(store::describe(*merge.badText));
    }
    if (merge.entriesOver > 0) {
        return QStringLiteral(
                   "Po wczytaniu pliku „%1” baza miałaby %2 haseł, a mieści najwyżej %3. "
                   "Nic nie zostało zmienione.")
            .arg(fileName)
            .arg(store::EntryTables::PhraseCapacity + merge.entriesOver)
            .arg(store::EntryTables::PhraseCapacity);
    }
    return QStringLiteral("Po wczytaniu pliku „%1” lista autorów miałaby %2 pozycji, a mieści "
                          "najwyżej %3. Nic nie zostało zmienione.")
        .arg(fileName)
        .arg(store::EntryTables::AuthorCapacity + merge.authorsOver)
        .arg(store::EntryTables::AuthorCapacity);
}

} // namespace

Message::Message(Program& program)
    : BorderlessDialog(4560, 5430)
    , m_program(program) {
    // The widgets get the dialog as parent, so Qt deletes them with it.
    File = new toolkit::FileListBox(this);
    File->setGeometry(place(240, 240, 4095, 4410));
    File->setFont(toolkit::formFont(9.75));
    toolkit::blackAndWhite(File);
    toolkit::frameField(File);
    Label2 = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    Label2->setGeometry(place(720, 4800, 1215, 375));
    Label1 = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    Label1->setGeometry(place(2520, 4800, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setGeometry(place(0, 0, 4560, 5415));

    connect(Label2, &toolkit::LabelButton::clicked, this, &Message::Label2_Click);
    connect(Label1, &toolkit::LabelButton::clicked, this, &Message::Label1_Click);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &Message::Label1_Click);
}

void Message::Form_Load() {
    File->setPath(m_program.folder());
}

void Message::showEvent(QShowEvent* event) {
    // A file copied into the folder while the program runs is offered too.
    File->refresh();
    BorderlessDialog::showEvent(event);
}

void Message::Label2_Click() {
    const QString name = File->fileName();
    // Picking the database itself does nothing, without a message, and the dialog stays open.
    if (name == store::EntryStore::DatabaseName) {
        return;
    }
    if (name.isEmpty()) {
        m_program.messages().refuse(this, Title, QStringLiteral("Nie wybrano pliku do wczytania."));
        return;
    }
    const auto file = m_program.store().readImportFile(name);
    if (!file.ok()) {
        m_program.messages().refuse(this, Title, file.error().message);
        return;
    }
    store::EntryTables& tables = m_program.store().tables();
    // The merged set arrives in merge.tables; the store's own tables are assigned only once ok()
    // has passed.
    store::MergeResult merge = store::mergeRecords(tables, file.value());
    if (!merge.ok()) {
        m_program.messages().refuse(this, Title, refusalOf(merge, name));
        return;
    }

    // Must be copied before the assignment below: tables is a reference into the store, so a later
    // copy would hold the merged entries.
    const store::EntryTables before = tables;
    tables = std::move(merge.tables);
    Zor& zor = m_program.zor();
    const bool saved = m_program.runSaveSequence(this, Title, before, [this, &zor] {
        hide();
        zor.setEnabled(true);
    });
    // Without a save, the lists and the text are not cleared or reloaded here.
    if (!saved) {
        return;
    }
    // Emptied before LoadPhrases runs, so nothing from before the merge is left in them.
    zor.List->Clear();
    zor.Text->setPlainText(QString());
    m_program.noweHaslo().Autorzy->Clear();
    m_program.zorStart().LoadPhrases();
    zor.Show();
}

// Cancelling leaves the tables untouched, and the file list keeps its path for the next opening.
void Message::Label1_Click() {
    Zor& zor = m_program.zor();
    zor.setEnabled(true);
    zor.Show();
    hide();
}
