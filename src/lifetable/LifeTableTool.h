// LifeTableTool: what the life-table tool computes without its windows: the generated age column, the last-age
// check, a generation from the entry window's texts (checks, rate scaling, the table, its rounding and headers)
// and the field names of its export.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include "lifetable/LifeTable.h"
#include "setup/VornSettings.h"
#include <QStringList>
#include <vector>

namespace vorn {

// The initial age patterns of the entry window: "0 , 1-4 ...", "0 , 1 , 2-4 ...", "0-5 ...", "0-10 ...".
enum class LtInitialAges { ZeroOneFour = 1, ZeroOneTwo = 2, FiveYears = 3, TenYears = 4 };

// The ages of the group starts: the pattern's fixed starts, then step, 2 step, ... for round(lastAge / step)
// rows (halves to even). step is 5 or 10.
QStringList ltGeneratedAges(LtInitialAges pattern, int step, double lastAge);

// The last-age box's check: the message when its value is not a multiple of step (an empty box passes), else
// the empty text.
QString ltLastAgeMessage(const QString &text, int step);
inline const QString kLtLastAgeTitle = QStringLiteral("Vorn : Data Entry For life Table");

// The entry window's content at Generate.
struct LtEntry {
    std::vector<QStringList> rows; // the grid's data rows: age, rate and (Keyfitz) population texts
    QString imr, imrDenominator, pgr, asdrDenominator;
    QString kfLower, kfUpper; // Keyfitz age range
    QString greville;         // Greville's constant
    int method = LtStandard;
};

// A generated table: the rows shown (columns X .. Ex and POP or RSlx), rounded, their headers and the method
// that made them (the export names its fields after that method, whatever is selected later).
struct LtGenerated {
    vb::Variant table;
    QStringList headers;
    int method = 0;
};

// The generation: checks the entry in order, each failure one message (to messages) and false; scales the
// rates by the ASDR denominator; builds the table with FnLifeTable; rounds columns ax onward to LfTbDecPlcs
// decimals (text cells such as "NA" are left as they are). Writes vGreval (a non-zero constant typed) and, for
// Keyfitz, the two limits into settings. The IMR and its denominator are real numbers; an empty or zero IMR
// means none is known, and the first year's probability then comes from its own rate.
bool generateLifeTable(const LtEntry &entry, VornSettings &settings, ui::NoticeSink *messages, LtGenerated &out);

// The headers of a table of method: "X" .. "Ex", then "POP" (Keyfitz) or "RSlx" (Reed-Merrell).
QStringList ltHeaders(int method);
// The field names of a saved table of method, one per column.
vb::Variant ltFieldNames(int method);

// Rounds the numbers of columns first..last of every row to decimals places; other cells are left alone.
void roundLtColumns(vb::VArray &arr, int first, int last, int decimals);

} // namespace vorn
