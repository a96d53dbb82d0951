// SheetValues: how the input sheets read a cell's text as a number and write a number back.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <functional>
#include <optional>

namespace vorn {

// A cell's whole text as a number: plain decimals as the sheets show and take them (an optional sign, digits, at
// most one point; blanks around allowed). Nothing for any other text, an exponent or a part of a number included.
std::optional<double> sheetNumber(const QString &text);
// A field of an import file as a number: also in exponent form ("1.5E-05"); nothing for text or a non-finite value.
std::optional<double> importNumber(const QString &text);
// A number written into a cell: at most 15 significant digits in plain decimals, never an exponent.
QString sheetText(double value);
// An imported number written into a cell: plain decimals with every digit it needs to read back as itself (up to
// 17 significant), so that the figure stored on Confirm is the file's.
QString exactSheetText(double value);
// A stored value as a cell shows it, with every digit it needs to read back as itself (a Single's own digits), so
// that Confirm stores back what was stored: Null and Empty give the empty text.
QString storedText(const vb::Variant &value);

// A check that refused a cell: the message names the cell; row and column are the sheet's (data rows from 0).
struct CellFault {
    int row = -1;
    int col = -1;
    QString message;
};

// A sheet's Confirm: what it did, for the window to say.
enum class ConfirmOutcome { Stored, Declined, Refused };
struct ConfirmResult {
    ConfirmOutcome outcome = ConfirmOutcome::Refused;
    int written = 0;
    std::optional<CellFault> fault; // Refused: the cell (or, row -1, the whole) and its message
};

// Asked once, before anything is written, when some of the rows to write are stored already; false keeps the
// table as it was.
using AskOverwrite = std::function<bool()>;

} // namespace vorn
