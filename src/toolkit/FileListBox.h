// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QListWidget>

namespace toolkit {

// The names of the regular files of one folder that match "*.kvx" (letter case ignored,
// hidden files and links to anything but a regular file left out), sorted; one can be
// selected.
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    void setPath(const QString& folder);
    QString path() const { return m_folder; }
    // Reads the folder again, keeping the selected name when it is still there.
    void refresh();
    // The selected name, or an empty string.
    QString fileName() const;
    // Selects the name; false when the list does not hold it.
    bool selectFile(const QString& name);

private:
    QString m_folder;
};

} // namespace toolkit
