// The dictionary editor's parent pickers and record buttons: choosing a group, subgroup or cluster refills the
// pickers below it and the tab's grid.
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "dictionary/FRMBULDMAINCLDICParts.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace vorn {

using dicteditor::codeOf;
using dicteditor::showRows;

// Keeps the parent pickers, the grids below them and the record buttons in step. A choice reaches
// runPickerHandler, whose handler refills the next picker and uses choose to select its first
// entry, and so on down until the last handler fills the grid from the dictionary in memory.
// Before replacing a tab's rows the last handlers ask confirmDiscard, and they clear the tab's
// changed mark afterwards. The record buttons enter the same path through step.
void FRMBULDMAINCLDIC::choose(QComboBox *picker, int index)
{
    {
        // Signals are blocked only while the index changes; the handler is then called directly,
        // so it runs once, even when the index was already the wanted one.
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(index);
    }
    runPickerHandler(picker);
}

void FRMBULDMAINCLDIC::runPickerHandler(QComboBox *picker)
{
    if (picker == CombGrpCod)
        CombGrpCod_Click();
    else if (picker == cmbGrpcod)
        cmbGrpcod_Click();
    else if (picker == CmbSubGrpCod)
        CmbSubGrpCod_Click();
    else if (picker == cmbgrpcode)
        cmbgrpcode_Click();
    else if (picker == cmbSgrpcode)
        cmbSgrpcode_Click();
    else if (picker == cmbclstrcode)
        cmbclstrcode_Click();
}

void FRMBULDMAINCLDIC::CombGrpCod_Click()
{
    if (!confirmDiscard(1))
        return;
    const int pos = CombGrpCod->currentIndex();
    // With nothing chosen the grid gets no rows except the free one that showRows adds.
    showRows(MSFlexsubgrps, pos < 0 ? dict::DictRows{} : dict::FnChildRows(dict.ArrSGrps, codeOf(CombGrpCod, 1)));
    setDirty(1, false);
    const int last = CombGrpCod->count() - 1;
    // An empty picker has position -1 and last -1, so both buttons are disabled; with three groups
    // and position 2, only the previous button works.
    cmdNext->setEnabled(pos < last);
    cmdPrev->setEnabled(pos > 0);
    if (pos >= 0)
        lblGrpcod->setText(codeOf(CombGrpCod, 1));
}

void FRMBULDMAINCLDIC::cmbGrpcod_Click()
{
    CmbSubGrpCod->clear();
    // The code is stored as the entry's data, which is what codeOf reads back; the text is only
    // for display.
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrSGrps, codeOf(cmbGrpcod, 1)))
        CmbSubGrpCod->addItem(r.code + QStringLiteral(": ") + dict::GetSubGrpStr(dict, r.code), r.code);
    if (CmbSubGrpCod->count() > 0) {
        choose(CmbSubGrpCod, 0);
    } else if (confirmDiscard(2)) {
        showRows(MSFlexbdmclstr, {});
        setDirty(2, false);
    }
}

void FRMBULDMAINCLDIC::CmbSubGrpCod_Click()
{
    if (!confirmDiscard(2))
        return;
    showRows(MSFlexbdmclstr, dict::FnChildRows(dict.ArrClstrs, codeOf(CmbSubGrpCod, 2)));
    setDirty(2, false);
}

void FRMBULDMAINCLDIC::cmbgrpcode_Click()
{
    cmbSgrpcode->clear();
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrSGrps, codeOf(cmbgrpcode, 1)))
        cmbSgrpcode->addItem(r.code + QStringLiteral(": ") + dict::GetSubGrpStr(dict, r.code), r.code);
    if (cmbSgrpcode->count() > 0)
        choose(cmbSgrpcode, 0);
    else {
        cmbclstrcode->clear();
        MSFlexsgrptab->model().setRows(1);
    }
}

void FRMBULDMAINCLDIC::cmbSgrpcode_Click()
{
    cmbclstrcode->clear();
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrClstrs, codeOf(cmbSgrpcode, 2)))
        cmbclstrcode->addItem(r.code + QStringLiteral(": ") + dict::Getclstrcode(dict, r.code), r.code);
    // confirmDiscard is asked once on either path: by cmbclstrcode_Click when there is a cluster,
    // here when there is none.
    if (cmbclstrcode->count() > 0)
        choose(cmbclstrcode, 0);
    else if (confirmDiscard(3)) {
        MSFlexsgrptab->model().setRows(1);
        setDirty(3, false);
    }
}

void FRMBULDMAINCLDIC::cmbclstrcode_Click()
{
    if (!confirmDiscard(3))
        return;
    auto &m = MSFlexsgrptab->model();
    m.setRedraw(false);
    m.setRows(1);
    // The causes as memory holds them: stored ones and those taken in since.
    for (const dict::DictRow &r : dict::FnChildRows(dict.ArrCob, codeOf(cmbclstrcode, 4))) {
        // FillHalf appends the row and its parent codes, so the new row is the last one when the
        // code and description are written.
        FillHalf();
        m.setTextMatrix(m.rows() - 1, 3, r.code);
        m.setTextMatrix(m.rows() - 1, 4, r.desc);
    }
    // One more half row is left for a new cause: two stored causes give four rows with the header.
    FillHalf();
    m.setRedraw(true);
    setDirty(3, false);
}

void FRMBULDMAINCLDIC::FillHalf()
{
    auto &m = MSFlexsgrptab->model();
    m.setRows(m.rows() + 1);
    const int r = m.rows() - 1;
    const QString codes[] = {codeOf(cmbgrpcode, 1), codeOf(cmbSgrpcode, 2), codeOf(cmbclstrcode, 4)};
    m.setRow(r);
    for (int c = 0; c < 3; ++c) {
        // setCellBackColor paints the current cell, so the cursor has to move along with the
        // column; it ends on column 3, ready for the cause's code.
        m.setCol(c);
        m.setTextMatrix(r, c, codes[c]);
        m.setCellBackColor(grid::flex::SysButtonFace);
    }
    m.setCol(3);
}

void FRMBULDMAINCLDIC::step(QComboBox *picker, int how, QToolButton *prev, QToolButton *next,
                            const dict::DictRows &level, const QString &emptyMessage)
{
    // level holds the whole level, not just the chosen parent's children. The message appears only
    // when the level is empty; a parent without children gives an empty picker, and the click does
    // nothing.
    if (level.empty()) {
        ui::prompter().msgBox(emptyMessage, ui::vbOKOnly + ui::vbInformation);
        return;
    }
    const int count = picker->count();
    if (count == 0)
        return;
    int pos = picker->currentIndex();
    // Moves stop at the ends: with three entries, next from position 2 stays at 2, and previous
    // from 0 stays at 0.
    switch (how) {
    case 0: pos = 0; break;
    case 1: pos = std::max(0, pos - 1); break;
    case 2: pos = std::min(count - 1, pos + 1); break;
    default: pos = count - 1; break;
    }
    choose(picker, pos);
    prev->setEnabled(pos > 0);
    next->setEnabled(pos < count - 1);
}

} // namespace vorn
