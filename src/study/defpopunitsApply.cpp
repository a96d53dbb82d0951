// defpopunits: the tab switch, which prepares the tab shown, and Apply, which writes the hierarchy.
#include "study/defpopunits.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/UiServices.h"
#include "study/StudySetupShow.h"
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace vorn {

namespace {

// Tells a filled grid from one holding just its blank typing row: the search starts below header
// row 0, and cells of spaces count as empty.
bool hasText(const grid::FlexGridModel &m)
{
    for (int r = 1; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            if (!m.textMatrix(r, c).trimmed().isEmpty())
                return true;
    return false;
}

} // namespace

void defpopunits::SSBPU_Click(int)
{
    ui::guardHandler(
        [this] {
            // The tab now shown decides; the previous tab's number passed in is not used.
            switch (SSBPU->currentIndex()) {
            case 0:
                // The option follows the grid; choosing it from here leaves the rows as they are.
                (hasText(MSFGBPU->model()) ? BPUUEXISTING : BPUDNS)->setChecked(true);
                CMBBPU->setVisible(BPUUEXISTING->isChecked());
                break;
            case 1:
                (hasText(MSFLPAG1->model()) ? PAGUFEXIST : OPTPAGDNS)->setChecked(true);
                CMBPAG1->setVisible(PAGUFEXIST->isChecked());
                layoutPag1Grid();
                MSFLPAG1->model().setRow(1);
                MSFLPAG1->model().setCol(1);
                break;
            case 2:
                // Pairs typed in the map grid go into units.map first. The lists are then refilled
                // from the rows now in the two unit grids, so a BPU typed there a moment ago is
                // offered here before any Apply.
                mapFromGrid();
                units.fillLists(bpuRows(), pag1Rows());
                showLists();
                break;
            case 3:
                Cmbpag2->hide();
                OPTDNPAG2->setText(QStringLiteral("Define fresh ") + m_caps.pag2
                                   + QStringLiteral("s for the current study"));
                OPTUFEXISPAG2->setText(QStringLiteral("Pick ") + m_caps.pag2
                                       + QStringLiteral("s from an existing study"));
                lblpag2id->setText(m_caps.pag2 + QStringLiteral(" id"));
                lblpag2desc->setText(m_caps.pag2 + QStringLiteral(" Name"));
                break;
            default: break;
            }
        },
        ui::plainError());
}

void defpopunits::cmdApply_Click()
{
    ui::guardHandler(
        [this] {
            // input() reads the unit rows straight from their grids but takes the map from
            // units.map, so the map grid has to be read into it first.
            mapFromGrid();
            const PopUnitsApplyResult r = applyPopUnits(m_env.db.dbMain, m_env.ctx, input(), m_caps);
            presentReport(r.report, m_env);
            // The report is shown whatever the outcome. With any other status m_dirty and the old
            // snapshot stay, so the edits still count as not written.
            if (r.status == ApplyStatus::Applied) {
                m_dirty = false;
                m_snapshot = snapshot();
                if (m_env.hooks.unitsReloaded)
                    m_env.hooks.unitsReloaded();
            }
        },
        ui::numberedError());
}

} // namespace vorn
