// Helpers of the calculator tests: an independent quadrature of the burden integral, a small standard life table
// with a known life expectancy at every age, and data grids laid out as Build Age Intervals lays them out.
#pragma once
#include "QtPrint.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <cmath>
#include <functional>
#include <ostream>

// Failure messages stream the calculators' texts.
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace calctest {

// Composite Simpson over n panels (n even) in double precision.
inline double simpson(const std::function<double(double)> &f, double a, double b, int n = 4000)
{
    if (a == b)
        return 0;
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int i = 1; i < n; ++i)
        s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

// From a to a + L of [K C x e^(-beta x) + (1 - K)] e^(-r (x - a)) dx.
inline double burdenIntegral(double a, double L, double r, double K, double beta, double C)
{
    return simpson([=](double x) { return (K * C * x * std::exp(-beta * x) + (1 - K)) * std::exp(-r * (x - a)); }, a,
                   a + L);
}

// Life expectancy of the test table: linear in age, so its interpolation within a year is exact.
inline double lifeExpectancy(double age, QChar sex)
{
    return sex == QLatin1Char('F') ? 82.5 - 0.8 * age : 80.0 - 0.78 * age;
}

// Ages 0 to 100 (age, female, male), cells as text like the setup file's tables.
inline vb::Variant lifeTable()
{
    vb::VArray t = vb::VArray::make2D(101, 3);
    for (int a = 0; a <= 100; ++a) {
        t.at({a, 0}) = vb::Variant(QString::number(a));
        t.at({a, 1}) = vb::Variant(QString::number(lifeExpectancy(a, QLatin1Char('F')), 'g', 15));
        t.at({a, 2}) = vb::Variant(QString::number(lifeExpectancy(a, QLatin1Char('M')), 'g', 15));
    }
    return vb::Variant(t);
}

// The age-sex-group labels of these starting ages, as Build makes them.
inline QStringList labelsOf(std::initializer_list<const char *> starts)
{
    vb::VArray defs = vb::VArray::make2D(int(starts.size()), 1);
    int i = 0;
    for (const char *s : starts)
        defs.at({i++, 0}) = vb::Variant(QString::fromLatin1(s));
    vb::Variant labels;
    vorn::ASGDfn(vb::Variant(defs), 0, labels);
    QStringList out;
    for (int k = 0; k <= labels.array().ubound(1); ++k)
        out << labels.array().at({k}).toString();
    return out;
}

// A data grid: row 0 the labels from column 1, column 0 the row labels, the inputs below by column.
inline void layOut(vorn::grid::FlexGridModel &g, const QStringList &labels, const QStringList &rowLabels)
{
    g.setCols(int(labels.size()) + 1);
    g.setRows(int(rowLabels.size()) + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int c = 0; c < labels.size(); ++c)
        g.setTextMatrix(0, c + 1, labels[c]);
    for (int r = 0; r < rowLabels.size(); ++r)
        g.setTextMatrix(r + 1, 0, rowLabels[r]);
}

inline void setColumn(vorn::grid::FlexGridModel &g, const QString &label, const QStringList &cells)
{
    for (int c = 1; c < g.cols(); ++c)
        if (g.textMatrix(0, c) == label)
            for (int r = 0; r < cells.size(); ++r)
                g.setTextMatrix(r + 1, c, cells[r]);
}

inline int columnOf(const vorn::grid::FlexGridModel &g, const QString &label)
{
    for (int c = 1; c < g.cols(); ++c)
        if (g.textMatrix(0, c) == label)
            return c;
    return -1;
}

} // namespace calctest
