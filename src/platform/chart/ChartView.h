// ChartView: draws a ChartModel with Qt Charts; the 3D type codes get a drawn depth (side and top faces of the
// bars, a ribbon behind lines and areas).
#pragma once
#include "platform/chart/ChartModel.h"
#include <QImage>
#include <QWidget>

class QChartView;
class QChart;
class QBoxLayout;

namespace vorn::chart {

class ChartTextBlock;

class ChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);

    // Rebuilds the picture from the model (a copy is kept for the depth faces drawn after layout).
    void render(const ChartModel &model);
    const ChartModel &model() const { return m_model; }
    // The chart as shown, title, legend and footnote included.
    QImage picture();
    QChart *chart() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeText(ChartTextBlock *block, const ChartText &t);
    void drawOverlay();
    void drawTicks();
    void drawDepth();
    ChartModel m_model;
    QChartView *m_view;
    QBoxLayout *m_sides[4]; // top, bottom, left, right
    ChartTextBlock *m_title;
    ChartTextBlock *m_footnote;
    ChartTextBlock *m_valueTitle;
};

} // namespace vorn::chart
