// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QAbstractItemModel;

namespace model {

// What typing above a list of names finds: the first row, in the list's order, whose text
// begins with the typed text exactly; else the first that does ignoring letter case; else the
// first that does ignoring letter case and the marks of the Polish letters ("zolw" finds
// "Żółw", "lodz" finds "Łódź"). -1 when none does or nothing is typed. The rows' texts are
// their Qt::DisplayRole.
int findTyped(const QAbstractItemModel& items, const QString& typed);

// Lower case without the marks of the Polish letters: "Żółw" and "ŁÓDŹ" become "zolw" and
// "lodz".
QString withoutMarks(const QString& text);

} // namespace model
