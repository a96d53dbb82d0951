// The dictionary editor's grids: typing in a cell, the F2 edit box, deleting rows with the cascade, and the
// sequela tab's dictionary and map.
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/ui/GuardHandler.h"
#include "dictionary/FRMBULDMAINCLDICParts.h"
#include "dictionary/DictionaryCascade.h"
#include "dictionary/SequelaMap.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "util/GridEdit.h"
#include <QLineEdit>
#include <memory>

namespace vorn {

using dict::Level;
using dicteditor::showRows;
using grid::FlexGrid;

void FRMBULDMAINCLDIC::declareDictionaryGrid(FlexGrid *g)
{
    // Codes as long as the level's codes, descriptions as text; a cause's parent codes come from the pickers.
    // Enter on the last row adds a row (numbered) except on the causes, where it fills the next half; Delete is
    // the window's (it asks, and deletes from the dictionary).
    const Level level = levelOf(g);
    grid::GridContract c = grid::GridContract::editable(grid::textCells(), level != Level::Cause);
    grid::declareColumns(c, dicteditor::levelColumns(level));
    c.windowDeletes = true;
    g->declare(c);
    connect(g, &FlexGrid::cellsEdited, this, [this, g, level] {
        ui::guardHandler(
            [&] {
                setDirty(tabOf(g), true);
                // A row added (Enter on the last row, a longer paste) is numbered as the others.
                auto &m = g->model();
                if (level != Level::Cause)
                    for (int r = m.fixedRows(); r < m.rows(); ++r)
                        if (m.textMatrix(r, 0).isEmpty())
                            m.setTextMatrix(r, 0, QString::number(r));
            },
            ui::plainError());
    });
    // A cell's typing taken back with Esc leaves the tab as changed as it was before the typing began.
    auto dirtyBefore = std::make_shared<bool>(false);
    connect(g, &FlexGrid::editOpened, this, [this, g, dirtyBefore] { *dirtyBefore = m_dirty[size_t(tabOf(g))]; });
    connect(g, &FlexGrid::editTakenBack, this, [this, g, dirtyBefore] { setDirty(tabOf(g), *dirtyBefore); });
    connect(g, &FlexGrid::cellEntered, this, [this, g, level](int row, int) {
        ui::guardHandler(
            [&] {
                if (level == Level::Cause && row == g->model().rows() - 1)
                    FillHalf();
            },
            ui::plainError());
    });
}

void FRMBULDMAINCLDIC::gridKeyDown(FlexGrid *g, int &keyCode, int)
{
    if (keyCode != ui::key::Delete || g == MSFlexsgrptab)
        return;
    keyCode = 0;
    auto &m = g->model();
    db::Database *db = database();
    if (g == MSFlxSequelaDct) {
        const QString code = m.textMatrix(m.row(), 1).trimmed();
        if (ui::prompter().msgBox(QStringLiteral("Are you sure you want to delete the selected Sequela"),
                                  ui::vbYesNo + ui::vbQuestion, QStringLiteral("VORN"))
            != ui::vbYes)
            return;
        if (db && !code.isEmpty())
            dict::deleteSequela(*db, code);
        if (m.rows() > 2)
            m.removeItem(m.row());
        else
            for (int c = 1; c < m.cols(); ++c)
                m.setTextMatrix(1, c, {});
        return;
    }
    ui::PrompterNotices shown;
    if (!FnClearGridSel(m, false, &shown)) {
        setDirty(tabOf(g), true);
        return;
    }
    const Level level = levelOf(g);
    const QString code = m.textMatrix(m.row(), 1);
    if (!db)
        return;
    ui::PrompterQuestions questions;
    const dict::CascadeOutcome done = dict::DelBDMCascade(*db, code, level, questions);
    if (!done.error.isEmpty())
        ui::prompter().msgBox(done.error, ui::vbOKOnly);
    if (!done.deleted)
        return;
    dict::removeSubtree(dict, level, code);
    if (m.rows() > 2)
        m.removeItem(m.row());
    else
        for (int c = 1; c < m.cols(); ++c)
            m.setTextMatrix(1, c, {});
    if (level == Level::Group)
        showGroups();
}

// Enter writes the box's text into the cell when it fits the column; the box stays open on a code too long.
bool FRMBULDMAINCLDIC::editBoxEnter(FlexGrid *g, const QString &text)
{
    auto &m = g->model();
    const grid::ColumnRule &rule = m.contract().rule(m.col());
    if (rule.readOnly)
        return true;
    if (rule.maxLength > 0 && text.trimmed().size() > rule.maxLength) {
        ui::prompter().msgBox(QStringLiteral("The code can have at most %1 characters").arg(rule.maxLength),
                              ui::vbOKOnly + ui::vbInformation);
        return false;
    }
    m.setText(text);
    setDirty(tabOf(g), true);
    return true;
}

// ---- sequelae

void FRMBULDMAINCLDIC::showSequelae()
{
    db::Database *db = database();
    if (db)
        dict.ArrSqla = dict::loadLevel(*db, Level::Sequela);
    FillSqlaConstants();
    showRows(MSFlxSequelaDct, dict.ArrSqla);
    showRows(MsflxdtCobcd, dict.ArrCob);
    MsflxdtCobcd->model().setRows(std::max(2, int(dict.ArrCob.size()) + 1));
    setDirty(4, false);
    DisplaySlctSqlaMap(MSFlxSequelaDct->model().textMatrix(1, 1));
}

QString FRMBULDMAINCLDIC::selectedSequela() const
{
    const auto &m = MSFlxSequelaDct->model();
    return m.textMatrix(m.row(), 1).trimmed();
}

void FRMBULDMAINCLDIC::DisplaySlctSqlaMap(const QString &sqlaCd)
{
    db::Database *db = database();
    const dict::DictRows rows = db && !sqlaCd.isEmpty() ? dict::DisplaySlctSqlaMap(*db, sqlaCd) : dict::DictRows{};
    showRows(MSFlxAntdCob, rows);
    MSFlxAntdCob->model().setRows(std::max(2, int(rows.size()) + 1));
}

void FRMBULDMAINCLDIC::MSFlxSequelaDct_Click()
{
    DisplaySlctSqlaMap(selectedSequela());
}

void FRMBULDMAINCLDIC::MsflxdtCobcd_DblClick()
{
    auto &m = MsflxdtCobcd->model();
    db::Database *db = database();
    const QString cause = m.textMatrix(m.row(), 1).trimmed();
    if (m.col() != 1 || !db || cause.isEmpty())
        return;
    const QString sqla = selectedSequela();
    switch (dict::mapSequela(*db, sqla, cause)) {
    case dict::MapResult::AlreadyMapped:
        ui::prompter().msgBox(QStringLiteral("This Cobcd has allready been mapped to the above Sequelacd"),
                              ui::vbOKOnly + ui::vbInformation);
        break;
    case dict::MapResult::UnsavedSequela:
        ui::prompter().msgBox(QStringLiteral("The Sequela \"%1\" is not saved yet: press Append to save it before "
                                             "mapping causes to it")
                                  .arg(sqla),
                              ui::vbOKOnly + ui::vbInformation);
        break;
    case dict::MapResult::UnknownCause:
    case dict::MapResult::Mapped: break;
    }
    DisplaySlctSqlaMap(sqla);
}

void FRMBULDMAINCLDIC::MSFlxAntdCob_DblClick()
{
    auto &m = MSFlxAntdCob->model();
    db::Database *db = database();
    const QString cause = m.textMatrix(m.row(), 1).trimmed();
    if (!db || cause.isEmpty())
        return;
    dict::unmapSequela(*db, selectedSequela(), cause);
    DisplaySlctSqlaMap(selectedSequela());
}

} // namespace vorn
