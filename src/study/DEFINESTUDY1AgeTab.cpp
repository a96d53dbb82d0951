// DEFINESTUDY1: the age-group tab: the three sets shown, defined afresh, picked from another study and edited.
#include "study/DEFINESTUDY1.h"
#include "platform/ui/KeyPreview.h"
#include "platform/grid/FlexGrid.h"
#include "setup/EntryRule.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "study/StudyRecords.h"
#include "util/mnupopup.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace vorn {

namespace {
// Reports whether the list holds at least one entry that is not blank. A value that is not an
// array counts as empty, and so does an array of blanks. The array's own bounds drive the loop, so
// a list running from 1 to 3 with only entry 3 filled returns true on the third pass.
bool hasBpu(const vb::Variant &list)
{
    if (!list.isArray())
        return false;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        if (!vb::isBlank(a(i)))
            return true;
    return false;
}
} // namespace

void DEFINESTUDY1::SetAgeGrpHeaders()
{
    for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
        grid::layOutColumns(g->model(), ageGridColumns(*g));
}

// The set is told apart by the address of the grid, not by its contents. A grid that is neither
// rptgrid nor Rptgrid2 gets the PND column, so check with isAgeGrid first where the grid could be
// a foreign one.
grid::GridColumns DEFINESTUDY1::ageGridColumns(const grid::FlexGrid &g) const
{
    const QString set = &g == rptgrid    ? QStringLiteral("YLL")
                        : &g == Rptgrid2 ? QStringLiteral("YLD")
                                         : QStringLiteral("PND");
    return {{set, 0, entryRule(Quantity::Age)}};
}

QString DEFINESTUDY1::gridHeader(const grid::FlexGrid &g) const
{
    // front() needs a non-empty list; ageGridColumns returns exactly one column, so this holds as
    // long as that does.
    return ageGridColumns(g).front().heading;
}

bool DEFINESTUDY1::isAgeGrid(const grid::FlexGrid *g) const
{
    // A null pointer gives false, so callers may test a grid they have not checked.
    return g && (g == rptgrid || g == Rptgrid2 || g == Rptgrid3);
}

void DEFINESTUDY1::clearAgeGrids()
{
    for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
        resetAgeGrid(g->model(), gridHeader(*g));
}

void DEFINESTUDY1::showAgeSets(const AgeSets &sets)
{
    // All three grids are emptied first, so a set with no ages does not keep the rows of the study
    // shown before.
    clearAgeGrids();
    fillAgeGrid(rptgrid->model(), sets.yll, gridHeader(*rptgrid));
    fillAgeGrid(Rptgrid2->model(), sets.yld, gridHeader(*Rptgrid2));
    fillAgeGrid(Rptgrid3->model(), sets.pnd, gridHeader(*Rptgrid3));
    SetAgeGrpHeaders();
}

// Fills the study id and title from the current study's row. When there is none, both keep their
// old text, the given message is shown, and the caller carries on.
void DEFINESTUDY1::showCurrentStudyOnAgeTab(const QString &missingMessage, int style, const QString &title)
{
    StudyRow row;
    if (currentStudyRow(m_env.db.dbMain, row)) {
        txtstudid->setText(row.id);
        txtStudTitle->setText(row.title);
    } else {
        ui::prompter().msgBox(missingMessage, style, title);
    }
}

void DEFINESTUDY1::OPTDISPEXISAGDFN_Click()
{
    ui::guardHandler(
        [this] {
            lblstdcombo->hide();
            Combo1->hide();
            if (m_env.ctx.sBDSId.isEmpty())
                return;
            const AgeSets sets = storedAgeSets(m_env.db.dbMain, m_env.ctx.sBDSId, true);
            showCurrentStudyOnAgeTab(QStringLiteral("No current records"), ui::vbOKOnly, QString());
            // One filled set is enough: with ages in YLL only, the sets are displayed and the YLD
            // and PND grids stay empty.
            if (!sets.pnd.isEmpty() || !sets.yll.isEmpty() || !sets.yld.isEmpty()) {
                showAgeSets(sets);
                // From here on, choosing to define the groups afresh or to take them from another
                // study can raise the redefinition question first.
                setupState.bAgeDfnShown = true;
            } else {
                OPTUFES->setEnabled(true);
                Optdfnage->setEnabled(true);
                selectOption(Optdfnage, &DEFINESTUDY1::Optdfnage_Click);
            }
        },
        handlerError());
}

bool DEFINESTUDY1::ChkRedefineAgeGrps()
{
    ui::PrompterQuestions questions;
    // The vorn:: prefix is needed: without it the name finds this member, which takes no
    // arguments. False makes the callers return before they clear the grids.
    if (!vorn::ChkRedefineAgeGrps(m_env, questions, setupState.BRemoveRow))
        return false;
    resetAgeGrid(rptgrid->model(), gridHeader(*rptgrid));
    return true;
}

void DEFINESTUDY1::Optdfnage_Click()
{
    ui::guardHandler(
        [this] {
            setupState.bPendingChanges = true;
            lblstdcombo->hide();
            Combo1->hide();
            // The question comes up only when the list has a filled entry and the stored sets were
            // displayed; otherwise the grids are cleared without asking.
            if (hasBpu(m_env.ctx.VctrBPULst) && setupState.bAgeDfnShown && !ChkRedefineAgeGrps())
                return;
            clearAgeGrids();
        },
        handlerError());
}

void DEFINESTUDY1::OPTUFES_Click()
{
    ui::guardHandler(
        [this] {
            setupState.bPendingChanges = true;
            if (hasBpu(m_env.ctx.VctrBPULst) && setupState.bAgeDfnShown && !ChkRedefineAgeGrps())
                return;
            clearAgeGrids();
            showCurrentStudyOnAgeTab(QStringLiteral("No Age Defination in Database"), ui::vbInformation,
                                     QStringLiteral("vorn"));
            lblstdcombo->show();
            Combo1->show();
            Combo1->clear();
            const QStringList ids = studiesWithAgeGroups(m_env.db.dbMain);
            Combo1->addItems(ids);
            // Qt selects the first item added to an empty combo box. Resetting to -1 makes the
            // user pick a study, and Combo1_Click ignores that index.
            Combo1->setCurrentIndex(-1);
            if (ids.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("No Age Defination defined Previously"), ui::vbInformation,
                                      QStringLiteral("VORN"));
                // With no study to copy from, the tab falls back to defining the groups by hand,
                // whose handler hides the label and list shown above.
                selectOption(Optdfnage, &DEFINESTUDY1::Optdfnage_Click);
            }
        },
        handlerError());
}

void DEFINESTUDY1::Combo1_Click()
{
    ui::guardHandler(
        [this] {
            // Filling or clearing the list can change its index too, so only a real entry chosen
            // under this option goes on to read the database.
            if (!OPTUFES->isChecked() || Combo1->currentIndex() < 0)
                return;
            // Nothing is stored here: Apply stores the picked sets under the study the window works on.
            const AgeSets sets = storedAgeSets(m_env.db.dbMain, Combo1->currentText(), false);
            // If the chosen study has no ages in any set, the grids keep the rows they had.
            if (!sets.pnd.isEmpty() || !sets.yll.isEmpty() || !sets.yld.isEmpty())
                showAgeSets(sets);
            SetAgeGrpHeaders();
        },
        handlerError());
}

void DEFINESTUDY1::rptGrid_KeyDown(int &keyCode, int shift)
{
    ageGrid_KeyDown(*rptgrid, keyCode, shift);
}

void DEFINESTUDY1::ageGrid_KeyDown(grid::FlexGrid &g, int &keyCode, int)
{
    ui::guardHandler(
        [&] {
            setupState.bPendingChanges = true;
            bool deleted = false;
            // The key is tested first, so the box appears for Delete alone, and the row goes only
            // after OK.
            if (keyCode == ui::key::Delete
                && ui::prompter().msgBox(QStringLiteral("Are you sure to delete the row ?"), ui::vbOKCancel,
                                         QStringLiteral("Vorn"))
                       == ui::vbOK) {
                deleteAgeGridRow(g.model(), gridHeader(g));
                setupState.BRemoveRow = true;
                deleted = true;
            }
            // rptgrid takes the focus back after every key handled here, the other two grids only
            // after a deletion.
            if (&g == rptgrid || deleted)
                g.setFocus();
        },
        handlerError());
}

void DEFINESTUDY1::ageGrid_MouseDown(grid::FlexGrid &g, int button)
{
    if (button != grid::flex::RightButton)
        return;
    ui::guardHandler(
        [&] {
            mnupopup *menus = popupMenus();
            // Rptgrid3 has its own five-year menu call and is marked as having rows replaced right
            // here. For the other two grids BRemoveRow is set once a preset is reported to
            // ageGroupPresetApplied.
            if (&g == Rptgrid3) {
                if (menus)
                    menus->doFiveYear(g, 0);
                setupState.bPendingChanges = true;
                setupState.BRemoveRow = true;
            } else {
                // The column is stored before the menu call, while the mouse is still where the
                // press happened.
                setupState.gridmousecol = g.model().mouseCol();
                if (menus)
                    menus->DoAgeGrp(g, int16_t(button));
                setupState.bPendingChanges = true;
            }
        },
        handlerError());
}

void DEFINESTUDY1::ageGroupPresetApplied(grid::FlexGrid *g, const QString &name)
{
    // A preset may be reported for a grid outside this tab, or for none; neither may mark this
    // window as changed.
    if (!isAgeGrid(g))
        return;
    setupState.BRemoveRow = true;
    setupState.gridname = name;
    setupState.bPendingChanges = true;
    ui::holdTypedWork(this); // the rows the person chose are theirs until applied
}

} // namespace vorn
