// frmInterpolate: the interpolator: five-year figures typed or imported, Sprague single years regrouped into the
// output ages, the sudden-change warning with its chart, and Save As of the results.
#pragma once
#include "demography/DemographyForms.h"
#include "demography/Interpolator.h"
#include "demography/InterpolatorFiles.h"
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace vorn {

namespace grid {
class FlexGrid;
class FlexGridModel;
} // namespace grid
class GridEditor;

class frmInterpolate : public QWidget
{
    Q_OBJECT
public:
    explicit frmInterpolate(DemographyEnv env, QWidget *parent = nullptr);

    void agegrps(int16_t upper);
    void Setnames();
    void Cmdupplmt_Click();
    void CmdBuiltSngyr_Click();
    void Command2_Click(); // Import Data
    void CmdSv_Click();    // Save As
    void CmdClr_Click();
    void flexSource_DblClick();
    // Leaving an output age: it must be above the one before it.
    void FlexOPAgGrps_LeaveCell();
    // Leaving the output grid: an empty last row goes, and the age left is checked.
    void FlexOPAgGrps_LostFocus();

    grid::FlexGridModel &flexSource();
    grid::FlexGridModel &FlexOPAgGrps();
    grid::FlexGridModel &FlexDest();
    grid::FlexGrid &outputGrid() { return *m_output; }
    grid::FlexGrid &sourceGrid() { return *m_source; }
    QRadioButton *Option1() const { return m_pop; }
    QRadioButton *Option2() const { return m_dths; }
    QRadioButton *Optboth() const { return m_both; }
    QRadioButton *optExactAge() const { return m_exact; }
    QRadioButton *optAgeInt() const { return m_interval; }
    QRadioButton *OptTnaggrp() const { return m_ten; }

    int16_t IopnAgintvl = 0;
    vb::Variant ArrDestData;
    // The points of the last error chart shown (the series that changed suddenly).
    std::vector<demog::ChartPoint> lastChart;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    demog::Series series() const;
    // An output age above the source's upper age limit goes at once, with the user told; true when it went.
    bool refuseAboveLimit(int row);
    void setSeriesColumns();
    // What the source grid takes: the figures of the series chosen, once its age groups exist.
    void declareSource();
    void setOutputCaption();
    void showErrorChart(const QStringList &figures);
    void keepResultCopy();
    void pointAtOutputRow(int row);
    bool m_checking = false; // the window itself moves the output cell: no cell check

    DemographyEnv m_env;
    grid::FlexGrid *m_source = nullptr, *m_output = nullptr, *m_dest = nullptr;
    GridEditor *m_editor = nullptr;
    QLabel *m_label3 = nullptr;
    QRadioButton *m_ten = nullptr, *m_five = nullptr;
    QRadioButton *m_pop = nullptr, *m_dths = nullptr, *m_both = nullptr;
    QRadioButton *m_exact = nullptr, *m_interval = nullptr;
};

} // namespace vorn
