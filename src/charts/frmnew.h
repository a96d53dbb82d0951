// frmnew: the chart window. It shows one chart of the last build at a time with its data grid when asked, pages
// through the charts, switches the DAP set, opens the property editor, and copies, prints and saves the chart.
// In the interpolator's mode it shows a chart its caller filled, with Print, Copy, Save and Close only.
#pragma once
#include "charts/ChartHost.h"
#include "charts/DrawChart.h"
#include "platform/chart/ChartView.h"
#include "platform/grid/FlexGrid.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorn::charts {

class frmChgPrpty;

class frmnew : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kForm = "frmnew";

    explicit frmnew(ChartHost &host, QWidget *parent = nullptr);

    // Result charts: lists the DAP sets of the host's build and shows its chart 0 (the window is shown).
    void showCharts();
    // The interpolator's error chart: a model its caller filled (type, data, title), shown as it is. The caption
    // stays empty; the DAP list, the grid switch, the editor, Save All, Save As and paging are hidden.
    void showInterpolatorChart(const chart::ChartModel &model);
    bool interpolatorMode() const { return m_interpolator; }

    // The handlers.
    void cmvorn_Click(int index);
    void cmdFirst_Click();
    void cmdprevious_Click();
    void cmdNext_Click();
    void cmdlast_Click();
    void CmbShowData_Click();
    void CmdChgPrp_Click();
    void cmdCopy_Click();
    void cmdPaint_Click();
    void cmdSave_Click();
    void CmdSaveAll_Click();
    void cmdSaveAs_Click();
    void cmdClose_Click();

    // Draws the current chart twice, as every redraw after a change does; shows a drawing failure.
    void redraw();
    // The chart as a picture.
    QImage picture();

    const chart::ChartModel &MSChart1() const { return m_chart->model(); }
    chart::ChartModel &chartModel() { return m_model; }
    chart::ChartView *chartView() const { return m_chart; }
    grid::FlexGrid *FlxGrdGph() const { return m_grid; }
    QComboBox *cmvorn() const { return m_cmvorn; }
    QPushButton *button(const char *name) const;
    frmChgPrpty *editor() const;
    ChartHost &host() { return m_host; }

signals:
    // The chart shown changed (paging, a new build): the editor reloads from its row.
    void currentChartChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void paint(const DrawOutcome &drawn);
    void navigate(int index);
    void setNavigation(bool firstPrevious, bool nextLast);
    void showEditorAgain();
    // Save of the current chart; false when the user kept the old file or the write failed (already reported).
    bool saveCurrent(bool quiet, QString *failure);
    QString currentFolder() const;

    ChartHost &m_host;
    chart::ChartModel m_model;
    chart::ChartView *m_chart;
    grid::FlexGrid *m_grid;
    QComboBox *m_cmvorn;
    QLabel *m_label1;
    QPushButton *m_print, *m_copy, *m_save, *m_saveAll, *m_saveAs, *m_chgPrp, *m_showData, *m_close;
    QToolButton *m_first, *m_previous, *m_next, *m_last;
    QPointer<frmChgPrpty> m_editor;
    bool m_interpolator = false;
    bool m_filling = false;
    int m_shownSerial = -1;
};

} // namespace vorn::charts
