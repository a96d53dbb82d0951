// The user standard life table's text layout: its ages line and its two life-expectancy lines. Read without the
// rest of the import, so its fuzz target reads the lines exactly as the import does.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>

namespace vorn {

// The table the lines of a user-life-table text file give: one row per age, the columns age, female and male
// life expectancy, each cell the text between the separators. A line whose first six characters, trimmed and
// upper-cased, are "[BAI]:" holds the ages, "[EXF]:" the female and "[EXM]:" the male life expectancies, values
// separated by "|" (one after the last is allowed); other lines are ignored. Each of the three lines comes once,
// the ages line first, and each life-expectancy line gives exactly one value per age.
// Errors are thrown as vb::VbError 62 naming fileName and the line: a line given twice, a life-expectancy line
// before the ages, a line missing, a first value without a "|" after it, a count of values that differs.
vb::VArray parseUserLifeTableLines(const QStringList &lines, const QString &fileName);

} // namespace vorn
