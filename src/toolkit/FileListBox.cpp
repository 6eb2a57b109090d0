// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/FileListBox.h"

#include <QDir>

namespace toolkit {

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setPath(const QString& folder) {
    m_folder = folder;
    refresh();
}

void FileListBox::refresh() {
    const QString selected = fileName();
    clear();
    if (m_folder.isEmpty()) {
        return;
    }
    QDir dir(m_folder);
    dir.setNameFilters({QStringLiteral("*.kvx")});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot); // no hidden files
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Only what is a regular file once links are followed: a link to a FIFO or a device
    // passes the folder's own filter, and reading it could wait for ever.
    for (const QFileInfo& info : dir.entryInfoList()) {
        if (info.isFile()) {
            addItem(info.fileName());
        }
    }
    if (!selected.isEmpty()) {
        selectFile(selected);
    }
}

QString FileListBox::fileName() const {
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

bool FileListBox::selectFile(const QString& name) {
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == name) {
            setCurrentRow(i);
            item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

} // namespace toolkit
