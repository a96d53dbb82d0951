// The interpolator's error chart, drawn by the chart window.
#include "demography/IntpltrChart.h"
#include "charts/ChartsMenu.h"

namespace vorn::demog {

chart::ChartModel intpltrChartModel(const QString &title, const std::vector<ChartPoint> &points)
{
    chart::ChartModel m;
    m.chartType = chart::type::Line2D;
    // Column 0 holds the label and column 1 the figure. Rows keep the order of the points, which
    // must therefore arrive youngest group first for neighbouring ages to be neighbours on the
    // line.
    vb::VArray table = vb::VArray::make2D(int(points.size()), 2);
    for (size_t i = 0; i < points.size(); ++i) {
        table(int(i), 0) = vb::Variant(points[i].label);
        table(int(i), 1) = vb::Variant(points[i].value);
    }
    m.setChartData(table);
    m.title.text = title;
    m.title.font.name = QStringLiteral("Arial");
    m.title.font.size = 15;
    return m;
}

// The result of showCallerChart is passed on unchanged.
bool showIntpltrChart(const QString &title, const std::vector<ChartPoint> &points)
{
    return charts::showCallerChart(intpltrChartModel(title, points));
}

} // namespace vorn::demog
