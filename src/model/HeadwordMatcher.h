// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QAbstractItemModel;

namespace model {

// What typing above a list of names finds: the first row, in the list's order, whose text
// begins with the typed text exactly; else the first that does ignoring letter case; else the
// first that does ignoring letter case and the letters' marks ("zolw" finds "Żółw", "lodz"
// finds "Łódź", "dak" finds "Đakovo"). -1 when none does or nothing is typed. The rows' texts
// are their Qt::DisplayRole.
int findTyped(const QAbstractItemModel& items, const QString& typed);

// The program's one folding of letters, which the type-ahead and the search in the
// descriptions both compare through: a code unit in lower case without its marks. "Ż" is
// "z", "ó" is "o"; the marks come off by canonical decomposition, and "ł" and "đ", which
// have none to take off, are "l" and "d".
char16_t withoutMarks(char16_t unit);

// The text folded so, its letters composed with their marks first (a mark typed apart comes
// off with the rest): "Żółw" and "ŁÓDŹ" become "zolw" and "lodz".
QString withoutMarks(const QString& text);

} // namespace model
