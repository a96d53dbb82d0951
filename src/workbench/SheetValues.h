// SheetValues: how the input sheets read a cell's text as a number and write a number back.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <functional>
#include <optional>
#include <utility>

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

// The input sheets' grids, by the names the Inputs window gives them: a fault names the grid it is about.
namespace sheetgrid {
inline constexpr char population[] = "msflgPop", deathRates[] = "msflgASDR", parameters[] = "msflgDP",
                      causeOfDeath[] = "msflgCOD", epiByCause[] = "flex1", epiBySequela[] = "grdSqle";
}

// A check that refused a cell: the message names the cell; the grid is the sheet's (sheetgrid), row and column
// its cell (data rows from 0). No grid, or a row or column of -1: the fault is about the whole (a multiplier, a
// step), and only its message is shown. One showFault (WorkbenchPage) shows every sheet's faults.
struct CellFault {
    int row = -1;
    int col = -1;
    QString message;
    QString grid;

    CellFault() = default;
    CellFault(int r, int c, QString text, QString inGrid = {})
        : row(r), col(c), message(std::move(text)), grid(std::move(inGrid))
    {
    }
};
// The fault, if any, as one of the grid's.
inline std::optional<CellFault> inSheet(std::optional<CellFault> fault, const char *grid)
{
    if (fault)
        fault->grid = QString::fromLatin1(grid);
    return fault;
}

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
