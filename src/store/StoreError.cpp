// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/StoreError.h"

namespace store {

StoreError::StoreError(Cause what)
    : cause(what)
    , kind(kindOf(what))
    , databaseWritten(what == Cause::PlainFileLeft || what == Cause::FolderNotSynced ||
                      what == Cause::PlainMoved || what == Cause::HardLinksSplit) {}

StoreError::Kind StoreError::kindOf(Cause cause) {
    switch (cause) {
    case Cause::CannotRead:
    case Cause::NoFileNamed:
        return Kind::Unreadable;
    case Cause::CutShort:
        return Kind::Damaged;
    case Cause::TooManyEntries:
    case Cause::TooManyAuthors:
        return Kind::OverCapacity;
    case Cause::OutsideCodePage:
    case Cause::AuthorSplitsLine:
    case Cause::HeadwordSplitsLine:
        return Kind::NotStorable;
    case Cause::CannotSave:
    case Cause::FolderInTheWay:
    case Cause::FileInTheWay:
    case Cause::NotRegular:
    case Cause::OwnerNotKept:
    case Cause::AttributesNotKept:
    case Cause::PlainFileChanged:
        return Kind::WriteFailed;
    case Cause::NeverLoaded:
        return Kind::Refused;
    case Cause::PlainFileLeft:
    case Cause::PlainFileLeftByLoad:
    case Cause::PlainMoved:
    case Cause::PlainMovedByLoad:
        return Kind::Leftover;
    case Cause::FileTooLarge:
        return Kind::TooLarge;
    case Cause::HeadwordTooLong:
    case Cause::DescriptionTooLong:
    case Cause::LineTooLong:
        return Kind::TooLong;
    case Cause::LinkToNothing:
    case Cause::LinkTooDeep:
    case Cause::LinkNotTrusted:
    case Cause::LinkNameNotUtf8:
        return Kind::BrokenLink;
    case Cause::FolderNotSynced:
        return Kind::Unconfirmed;
    case Cause::LockBusy:
        return Kind::Busy;
    case Cause::LockUnavailable:
    case Cause::LockObstacle:
        return Kind::Unlockable;
    case Cause::ChangedMeanwhile:
        return Kind::Conflict;
    case Cause::NoSharedLock:
        return Kind::Unshared;
    case Cause::HardLinksSplit:
        return Kind::Split;
    }
    return Kind::Unreadable;
}

} // namespace store
