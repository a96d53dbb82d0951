// IntpltrChart: the interpolator's error chart: the source groups' figures as a line, one point per group, so a
// jump between neighbouring groups can be seen.
#pragma once
#include "demography/Interpolator.h"
#include <QWidget>

class QChartView;

namespace vorn::demog {

inline constexpr const char *kIntpltrChartForm = "frmIntpltrChart";

class IntpltrChart : public QWidget
{
    Q_OBJECT
public:
    explicit IntpltrChart(QWidget *parent = nullptr);
    void setData(const QString &title, const std::vector<ChartPoint> &points);
    QString title() const { return m_title; }
    const std::vector<ChartPoint> &points() const { return m_points; }
    QImage picture() const;

private:
    QChartView *m_view = nullptr;
    QString m_title;
    std::vector<ChartPoint> m_points;
};

// Shows the chart window (the registry's single instance) with these points.
void showIntpltrChart(const QString &title, const std::vector<ChartPoint> &points);

} // namespace vorn::demog
