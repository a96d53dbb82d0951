#include "demography/IntpltrChart.h"
#include "platform/ui/FormRegistry.h"
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace vorn::demog {

IntpltrChart::IntpltrChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kIntpltrChartForm));
    setWindowTitle(QStringLiteral("Sprague Interpolator Error!!!"));
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(close, 0, Qt::AlignLeft);
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    resize(760, 480);
}

void IntpltrChart::setData(const QString &title, const std::vector<ChartPoint> &points)
{
    m_title = title;
    m_points = points;
    auto *chart = new QChart;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(15);
    chart->setTitleFont(font);
    chart->setTitle(title);
    chart->legend()->hide();
    auto *series = new QLineSeries(chart);
    auto *x = new QCategoryAxis(chart);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    double top = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        series->append(double(i), points[i].value);
        x->append(points[i].label, double(i));
        top = std::max(top, points[i].value);
    }
    x->setLabelsAngle(-60);
    x->setTruncateLabels(false);
    x->setRange(0, std::max<double>(1, double(points.size()) - 1));
    chart->addSeries(series);
    auto *y = new QValueAxis(chart);
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

QImage IntpltrChart::picture() const
{
    return m_view->grab().toImage();
}

void showIntpltrChart(const QString &title, const std::vector<ChartPoint> &points)
{
    const QString name = QString::fromLatin1(kIntpltrChartForm);
    if (auto *w = ui::forms().form<IntpltrChart>(name)) {
        w->setData(title, points);
        ui::forms().show(name);
    }
}

} // namespace vorn::demog
