// ChartModel: the data grid, its labels and the series styles of the chart control, kept in memory.
#include "platform/chart/ChartModel.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"

namespace vorn::chart {

// Keeps a chart's figures, labels and series styles in flat vectors addressed by numbers that
// start at 1, and reads them back as series and points. setSize has to come before any figure or
// label, because it sizes the vectors and wipes what they held; setChartData calls it itself and
// then fills the grid through the setters. seriesName, pointName and value look at dataSeriesInRow
// on each call, so changing that flag turns the chart around without moving a figure.
bool type::isThreeD(int code)
{
    return code == Bar3D || code == Line3D || code == Area3D || code == Step3D || code == Combination3D;
}

namespace {
[[noreturn]] void outOfRange()
{
    throw vb::VbError(vb::err::SubscriptOutOfRange);
}
} // namespace

void ChartModel::setSize(int rowLabelCount, int columnLabelCount, int rows, int columns)
{
    // Checked before any member changes, so a refused call leaves the former grid whole.
    if (rowLabelCount < 1 || columnLabelCount < 1 || rows < 1 || columns < 1)
        throw vb::VbError(vb::err::InvalidCall);
    m_rowLabelLevels = rowLabelCount;
    m_columnLabelLevels = columnLabelCount;
    m_rows = rows;
    m_columns = columns;
    m_data.assign(size_t(rows) * size_t(columns), 0.0);
    m_null.assign(m_data.size(), 0);
    m_rowLabels.assign(size_t(rows) * size_t(rowLabelCount), QString());
    m_columnLabels.assign(size_t(columns) * size_t(columnLabelCount), QString());
}

void ChartModel::check(int row, int column) const
{
    if (row < 1 || row > m_rows || column < 1 || column > m_columns)
        outOfRange();
}

void ChartModel::setData(int row, int column, double value, bool isNull)
{
    check(row, column);
    // Row by row: with 4 columns, row 2 column 3 is at (2 - 1) * 4 + (3 - 1) = 6.
    const size_t i = size_t(row - 1) * size_t(m_columns) + size_t(column - 1);
    m_data[i] = value;
    m_null[i] = isNull ? 1 : 0;
}

double ChartModel::data(int row, int column) const
{
    check(row, column);
    return m_data[size_t(row - 1) * size_t(m_columns) + size_t(column - 1)];
}

void ChartModel::setRowLabel(int row, int level, const QString &text)
{
    if (row < 1 || row > m_rows || level < 1 || level > m_rowLabelLevels)
        outOfRange();
    m_rowLabels[size_t(row - 1) * size_t(m_rowLabelLevels) + size_t(level - 1)] = text;
}

QString ChartModel::rowLabel(int row, int level) const
{
    if (row < 1 || row > m_rows || level < 1 || level > m_rowLabelLevels)
        outOfRange();
    return m_rowLabels[size_t(row - 1) * size_t(m_rowLabelLevels) + size_t(level - 1)];
}

void ChartModel::setColumnLabel(int column, int level, const QString &text)
{
    if (column < 1 || column > m_columns || level < 1 || level > m_columnLabelLevels)
        outOfRange();
    m_columnLabels[size_t(column - 1) * size_t(m_columnLabelLevels) + size_t(level - 1)] = text;
}

QString ChartModel::columnLabel(int column, int level) const
{
    if (column < 1 || column > m_columns || level < 1 || level > m_columnLabelLevels)
        outOfRange();
    return m_columnLabels[size_t(column - 1) * size_t(m_columnLabelLevels) + size_t(level - 1)];
}

void ChartModel::setChartData(const vb::VArray &table)
{
    if (table.rank() != 2)
        throw vb::VbError(vb::err::TypeMismatch);
    const int r0 = table.lbound(1), r1 = table.ubound(1);
    const int c0 = table.lbound(2), c1 = table.ubound(2);
    bool labelled = false;
    // One text that is not a number, anywhere in the first column, makes the whole column labels.
    // A text such as "12" does not count as one.
    for (int r = r0; r <= r1 && !labelled; ++r)
        labelled = table(r, c0).isString() && !vb::IsNumeric(table(r, c0));
    const int first = labelled ? c0 + 1 : c0;
    // A table of labels alone still gets one column, since setSize refuses 0; its figures stay 0
    // and its heading empty.
    setSize(1, 1, r1 - r0 + 1, qMax(1, c1 - first + 1));
    for (int r = r0; r <= r1; ++r) {
        if (labelled)
            setRowLabel(r - r0 + 1, 1, vb::CStr(table(r, c0)));
        else
            setRowLabel(r - r0 + 1, 1, QStringLiteral("R%1").arg(r - r0 + 1));
        for (int c = first; c <= c1; ++c) {
            const vb::Variant &v = table(r, c);
            setData(r - r0 + 1, c - first + 1, v.isNull() ? 0.0 : vb::Val(v.isEmpty() ? QString() : vb::CStr(v)),
                    v.isNull());
        }
    }
    for (int c = first; c <= c1; ++c)
        setColumnLabel(c - first + 1, 1, QStringLiteral("C%1").arg(c - first + 1));
}

QString ChartModel::seriesName(int s) const
{
    return dataSeriesInRow ? rowLabel(s, 1) : columnLabel(s, 1);
}

QString ChartModel::pointName(int p) const
{
    return dataSeriesInRow ? columnLabel(p, 1) : rowLabel(p, 1);
}

double ChartModel::value(int s, int p) const
{
    return dataSeriesInRow ? data(s, p) : data(p, s);
}

// Styles are created with their defaults when first asked for. Asking for a higher number can move
// the vector, so a reference obtained earlier must not be kept across such a call.
SeriesStyle &ChartModel::series(int i)
{
    if (i < 1 || i > seriesCount())
        outOfRange();
    if (m_series.size() < size_t(i))
        m_series.resize(size_t(i));
    return m_series[size_t(i - 1)];
}

// Reading can also grow the vector, which is why m_series is mutable; references are lost here
// just as in the other form.
const SeriesStyle &ChartModel::series(int i) const
{
    if (i < 1 || i > seriesCount())
        outOfRange();
    if (m_series.size() < size_t(i))
        m_series.resize(size_t(i));
    return m_series[size_t(i - 1)];
}

} // namespace vorn::chart
