// frmToolsPP: the pyramid tool: male and female figures of five-year age groups typed or imported, drawn in the
// pyramid window without a study.
#pragma once
#include "demography/DemographyForms.h"
#include "demography/PyramidLayout.h"
#include <QWidget>

class QLineEdit;

namespace vorn {

namespace grid {
class FlexGrid;
class FlexGridModel;
} // namespace grid
class GridEditor;

class frmToolsPP : public QWidget
{
    Q_OBJECT
public:
    explicit frmToolsPP(DemographyEnv env, QWidget *parent = nullptr);

    // The age column for 0, 5, .. upper; the figures of the rows that remain stay.
    void agegrps(int16_t upper);
    void Cmdupplmt_Click();
    void cmdImport_Click();
    void cmdClearAll_Click();
    void cmdShowChart_Click();

    grid::FlexGridModel &flexSource();
    grid::FlexGrid &flexSourceGrid() { return *m_grid; }

private:
    void SetPPGridHeaders();

    DemographyEnv m_env;
    grid::FlexGrid *m_grid = nullptr;
    GridEditor *m_editor = nullptr;
};

} // namespace vorn
