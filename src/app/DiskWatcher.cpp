// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/DiskWatcher.h"

#include "model/EntryDatabase.h"

#include <QLoggingCategory>
#include <QTimer>

namespace app {

namespace {

Q_LOGGING_CATEGORY(diskLog, "korvalen.disk")

const char* typeName(store::FileType type) {
    switch (type) {
    case store::FileType::Regular:
        return "a regular file";
    case store::FileType::Folder:
        return "a folder";
    case store::FileType::Fifo:
        return "a FIFO";
    case store::FileType::Device:
        return "a device";
    case store::FileType::Socket:
        return "a socket";
    case store::FileType::Other:
        break;
    }
    return "something else";
}

// The numbers are those of store::StoreError's Kind and Cause.
QString errorReport(const store::StoreError& error) {
    QString report = QStringLiteral("store error kind %1 cause %2, errno %3")
                         .arg(int(error.kind))
                         .arg(int(error.cause))
                         .arg(error.fault.errorNumber);
    if (error.fault.errorNumber != 0) {
        report += QStringLiteral(" (%1)").arg(qt_error_string(error.fault.errorNumber));
    }
    if (error.fault.found != store::FileType::Regular) {
        report += QStringLiteral(", found %1").arg(QLatin1String(typeName(error.fault.found)));
    }
    if (!error.file.isEmpty()) {
        report += QStringLiteral(", file %1").arg(error.file);
    }
    if (!error.folder.isEmpty()) {
        report += QStringLiteral(", folder %1").arg(error.folder);
    }
    return report;
}

} // namespace

QString refreshReport(const model::Outcome& outcome) {
    if (outcome.refusal) {
        const model::Refusal& refusal = *outcome.refusal;
        // The reason's number is its place in model::Refusal::Reason.
        QString report = QStringLiteral("the database was not read again: reason %1")
                             .arg(refusal.reason.index());
        if (const store::StoreError* error = refusal.storeError()) {
            report += QStringLiteral(", ") + errorReport(*error);
        } else if (const model::DiskDamage* damage = refusal.damage()) {
            report += QStringLiteral(", damaged file %1").arg(damage->file);
        }
        return report;
    }
    if (outcome.notice) {
        return QStringLiteral("the database was read again, but: ") + errorReport(*outcome.notice);
    }
    return QString();
}

DiskWatcher::DiskWatcher(model::EntryDatabase& model, std::function<bool()> mayLook)
    : m_model(model)
    , m_mayLook(std::move(mayLook))
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(IntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DiskWatcher::look);
    m_timer->start();
}

void DiskWatcher::look() {
    // refresh() looks at the disk itself, in passing; a look of its own before it would use up
    // the look at the content that a network file system is given only every few seconds, and
    // the refresh would then find nothing changed.
    if (!m_mayLook()) {
        return;
    }
    if (const QString report = refreshReport(m_model.refresh()); !report.isEmpty()) {
        qCDebug(diskLog, "%s", qUtf8Printable(report));
    }
}

void DiskWatcher::stop() {
    m_timer->stop();
}

} // namespace app
