// ChartModel: the chart control's state without a widget: type, titles, legend, axes, the data grid with its
// 1-based labels, and per-series styles. Drawing code fills it, the renderer shows it, tests read it.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <optional>
#include <vector>

namespace vorn::chart {

// Chart type codes of the old control.
namespace type {
inline constexpr int Bar3D = 0, Bar2D = 1, Line3D = 2, Line2D = 3, Area3D = 4, Area2D = 5, Step3D = 6, Step2D = 7,
                     Combination3D = 8, Combination2D = 9, Pie2D = 14;
// True for the codes drawn with depth.
bool isThreeD(int code);
} // namespace type

struct ChartFont {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    int style = 0;    // 0 regular, 1 bold, 2 italic, 3 bold and italic
};

struct ChartText {
    QString text;
    ChartFont font;
    int orientation = 0; // 0 horizontal, 1 vertical, 2 up, 3 down
    int location = 1;    // 0 top left, 1 top, 2 top right, 3 left, 4 right, 5 bottom left, 6 bottom, 7 bottom right
};

struct ChartAxis {
    bool hide = false;
    int tickStyle = 3; // 0 none, 1 centre, 2 inside, 3 outside
    int gridStyle = 0; // pen of the major grid: 0 none, 1 solid, 2 dashed, 3 dotted
    ChartText title;
    ChartFont labelFont;
    bool autoScale = true;
    double minimum = 0;
    double maximum = 100;
    int majorDivision = 5;
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb &) const = default;
};

// What the control keeps for one series (its series-wide data point).
struct SeriesStyle {
    int labelLocation = 0;   // 0 none, 1 above, 2 below, 3 centre, 4 base, 5 inside, 6 outside, 7 left, 8 right
    int brushStyle = 1;      // 0 none, 1 solid, 2 pattern, 3 hatched
    int patternIndex = 0;    // 0..17 when brushStyle is 2
    std::optional<Rgb> fill; // none: the renderer's colour for the series' position
};

class ChartModel
{
public:
    int chartType = type::Bar2D;
    bool showLegend = false;
    bool stacking = false;
    int legendLocation = 4; // location codes as ChartText, 8 custom
    double legendFontSize = 8;
    ChartText title;
    ChartText footnote{QString(), ChartFont{}, 0, 6};
    int chartFrameStyle = 0; // 0 none, 1 single, 2 double, 3 thick inner, 4 thick outer
    int plotFrameStyle = 0;
    ChartAxis axis[3]; // 0 category (X), 1 value (Y), 2 second value axis
    bool dataSeriesInRow = false;
    // Settings the drawing makes without a named purpose; kept so that they persist like the control's.
    int chartLong = 0;
    bool chartFlag = false;
    bool chartFlag2 = false;
    float plotSingle1 = 0;
    float plotSingle2 = 0;
    // Size in twips, as callers set it.
    double width = 6720;
    double height = 6750;

    // DataGrid.SetSize: label levels and the data rows and columns; data cells start at 0, labels empty.
    void setSize(int rowLabelCount, int columnLabelCount, int rows, int columns);
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    int rowLabelCount() const { return m_rowLabelLevels; }
    int columnLabelCount() const { return m_columnLabelLevels; }
    // Rows, columns and label levels count from 1; anything outside raises error 9.
    void setData(int row, int column, double value, bool isNull = false);
    double data(int row, int column) const;
    void setRowLabel(int row, int level, const QString &text);
    QString rowLabel(int row, int level) const;
    void setColumnLabel(int column, int level, const QString &text);
    QString columnLabel(int column, int level) const;

    // The control's ChartData: a two-dimensional array whose first column, when it holds texts, gives the row
    // labels; the other cells are the figures (a cell that is not a number reads as 0).
    void setChartData(const vb::VArray &table);

    // Series follow the columns, or the rows when dataSeriesInRow is set.
    int seriesCount() const { return dataSeriesInRow ? m_rows : m_columns; }
    int pointCount() const { return dataSeriesInRow ? m_columns : m_rows; }
    QString seriesName(int series) const; // label level 1 of the series' row or column
    QString pointName(int point) const;   // label level 1 of the point's column or row
    double value(int series, int point) const;
    // The style of series i (from 1); error 9 beyond seriesCount(). Styles outlive setSize, as the control's did.
    SeriesStyle &series(int i);
    const SeriesStyle &series(int i) const;

private:
    void check(int row, int column) const;
    int m_rowLabelLevels = 1;
    int m_columnLabelLevels = 1;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<double> m_data;
    std::vector<char> m_null;
    std::vector<QString> m_rowLabels;    // row-major: (row - 1) * levels + level - 1
    std::vector<QString> m_columnLabels; // (column - 1) * levels + level - 1
    mutable std::vector<SeriesStyle> m_series;
};

} // namespace vorn::chart
