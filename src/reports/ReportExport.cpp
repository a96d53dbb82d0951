// The tables the report windows save: the grid texts as shown, figures kept as numbers.
#include "reports/ReportExport.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

namespace {

// A figure as the report grids show it ("120", "-3.25", "1,234.5", "1E-05"); codes with a leading zero are not.
std::optional<double> figure(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d+)?([eE][-+]?\\d+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty() || !number.match(t).hasMatch() || !t.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    const QString digits = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')) && digits[1] != QLatin1Char('.'))
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(QString(t).remove(QLatin1Char(',')), &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The grid's cells from firstRow and firstCol on. The first column holds the codes; a later column whose filled
// cells are all figures is written as numbers (a sum over it in a spreadsheet must not give 0), any other as text.
VArray textRows(const grid::FlexGridModel &grid, int firstRow, int firstCol)
{
    const int rows = grid.rows() - firstRow, cols = grid.cols() - firstCol;
    if (rows <= 0 || cols <= 0)
        return {};
    VArray out = VArray::make2D(rows, cols);
    for (int c = 0; c < cols; ++c) {
        bool figures = c > 0;
        for (int r = 0; r < rows && figures; ++r) {
            const QString t = grid.textMatrix(firstRow + r, firstCol + c);
            figures = t.trimmed().isEmpty() || figure(t).has_value();
        }
        for (int r = 0; r < rows; ++r) {
            const QString t = grid.textMatrix(firstRow + r, firstCol + c);
            if (!figures)
                out(r, c) = Variant(t);
            else if (const std::optional<double> d = figure(t))
                out(r, c) = Variant(*d);
        }
    }
    return out;
}

Variant headingNames(const grid::FlexGridModel &grid, int firstCol)
{
    if (grid.rows() < 1 || grid.cols() <= firstCol)
        return {};
    VArray names = VArray::make1D(grid.cols() - firstCol);
    for (int c = firstCol; c < grid.cols(); ++c)
        names(c - firstCol) = Variant(grid.textMatrix(0, c));
    return Variant(std::move(names));
}

} // namespace

ReportTable detailExportTable(const grid::FlexGridModel &grid)
{
    ReportTable t;
    VArray rows = textRows(grid, 1, 0);
    if (rows.isAllocated())
        t.rows = Variant(std::move(rows));
    t.fieldNames = headingNames(grid, 0);
    return t;
}

ReportTable summaryExportTable(const grid::FlexGridModel &grid, ui::NoticeSink *notices)
{
    ReportTable t;
    const VArray rows = textRows(grid, grid.fixedRows(), grid.fixedCols());
    if (rows.isAllocated()) {
        const Variant kept = FnRmvBlanks(Variant(rows), 2, notices);
        if (kept.isArray())
            t.rows = kept;
    }
    t.fieldNames = headingNames(grid, grid.fixedCols());
    return t;
}

} // namespace vorn::reports
