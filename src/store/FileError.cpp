// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/FileError.h"

#include <cerrno>

namespace store {

QString polishReason(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("brak miejsca na dysku");
    case EDQUOT:
        return QStringLiteral("przekroczono przydział miejsca na dysku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case ENOENT:
        return QStringLiteral("plik lub folder nie istnieje");
    case EISDIR:
        return QStringLiteral("w tym miejscu jest folder, a nie plik");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu na dysku");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("otwartych jest zbyt wiele plików");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest zajęty przez inny program");
    case 0:
        return QStringLiteral("nieznany błąd systemu plików");
    default:
        return QStringLiteral("błąd systemu plików nr %1").arg(errorNumber);
    }
}

} // namespace store
