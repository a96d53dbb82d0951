// FrmShwCntMem: the content-in-memory view ("Content In Memory"): the years, BPUs and DAP sets of the results in memory.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "results/ComputeSession.h"
#include <QWidget>

namespace vorn {

class FrmShwCntMem : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kFormName = "FrmShwCntMem";

    // Form_Load builds the grid; it raises when a list or MtxDAP holds no array (the menu reports it).
    explicit FrmShwCntMem(const ComputeSession &session, QWidget *parent = nullptr);
    grid::FlexGridModel &FlxShwCntMem() { return m_grid->model(); }

private:
    grid::FlexGrid *m_grid;
};

} // namespace vorn
