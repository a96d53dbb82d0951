// PrintArr: the one page layout of every grid printout: a title, the heading rows on every page, every column as
// wide as its widest text, columns that do not fit across going to further pages with the code and name columns
// again, and page numbers.
#pragma once
#include <QString>
#include <QStringList>

namespace vorn::grid {
class FlexGridModel;
}
namespace vorn::ui {
class Printer;
}

namespace vorn {

struct GridPrintLayout {
    QString title;        // above the table on every page; empty: none
    int firstColumn = 0;  // the columns before it are not printed (a column of row numbers)
    int labelColumns = 0; // from firstColumn: the code and name columns, printed again on every page across
    int headingRows = 1;  // the rows printed again at the top of every page (bold)
};

// Prints the grid in the layout, in twips from the printable area's corner: the title (Arial 12 bold) at the top
// margin, the heading rows (Arial 8 bold) under it, then the other rows (Arial 8), one line each; every column as
// wide as its widest text (heading rows included) and a gap, figures set to its right edge; a page ends before a
// row that would reach the page number ("Page No: <n>", centred at the foot). Columns past the printable width go
// to further pages across, each beginning with the label columns (unless they leave no room for another column);
// a text wider than the whole page is cut to fit. Pages run down, then across. Ends the document. Errors pass to
// the caller with the document begun abandoned.
void printGridPages(const grid::FlexGridModel &grid, ui::Printer &printer, const GridPrintLayout &layout);

// A printout's first line: what the window's title says it holds (study, year and table), then what it shows of
// units and DAP sets ("Gmina 1", "DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"), the empty ones left
// out.
QString printoutHeading(const QString &windowTitle, const QStringList &shown = {});

// printGridPages on the program's printer with this title; an error is shown.
void PrintArr(const grid::FlexGridModel &grid, const QString &title, GridPrintLayout layout = {});

} // namespace vorn
