// The DALE window.
#include "lifetable/frmDale.h"
#include "studydb/DapSetTexts.h"
#include "platform/ui/ScreenFit.h"
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include "lifetable/DaleComputation.h"
#include "lifetable/LifeTableForms.h"
#include "lifetable/TableSaveAs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include "util/PrintArr.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Shows one year and one DAP set of a four-dimensional result array as a seven-column grid, and
// lets the user change the rounding, save the grid or print it. reload() fills the lists and
// headings from the study and sets both indices to 0; after that, a choice in a list changes
// m_year or m_dap and has flxdalefill draw that slice again. The decimals live in the settings,
// not in the window: applyDecimals stores them there and the fill reads them back. Saving and
// printing start from the grid, so they give out the figures already rounded.
const char *const kTips[] = {"Region ID",
                             "Life Expectancy at birth for Females",
                             "Disability adjusted life expectancy at birth for Females",
                             "Life Expectancy at birth for ales",
                             "Disability adjusted life expectancy at birth for Males",
                             "Life Expectancy at birth for both",
                             "Disability adjusted life expectancy at birth for Both"};

// Length of the first dimension whatever its lower bound: bounds 0 to 4 give 5. A value that is no
// array, or an array without dimensions, counts as 0, so a loop over it does nothing. The loops in
// this file index from 0 and so expect a lower bound of 0.
int count(const vb::Variant &v)
{
    return v.isArray() && v.array().rank() >= 1 ? v.array().ubound(1) - v.array().lbound(1) + 1 : 0;
}

} // namespace

// Both reload() and cmvorn_Click() take their text from here; an entry is found again by comparing
// these strings, so the two must keep using the same wording.
QString frmDale::dapText(const vb::VArray &MtxDAP, int row)
{
    return dapSetWords(dapSetOfMatrix(MtxDAP, row));
}

// The study and the settings are reached through m_env with no null check, so both must be set
// before the window is made. reload() has to stay last, because it fills the lists, the box and
// the grid created above it.
frmDale::frmDale(const LifeTableEnv &env, QWidget *parent) : QWidget(parent, Qt::Window), m_env(env)
{
    setObjectName(QString::fromLatin1(kFrmDale));
    setWindowTitle(QStringLiteral("DALE Results"));
    ui::headWithYear(this);
    // Closing destroys the window, so it must be created with new, and a pointer kept to it is
    // dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *Frame1 = new QGroupBox(this);
    cmbyr = new QComboBox(Frame1);
    cmvorn = new QComboBox(Frame1);
    cmvorn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    txtDecimals = new QLineEdit(Frame1);
    txtDecimals->setObjectName(QStringLiteral("txtDecimals"));
    txtDecimals->setMaximumWidth(ui::twipsToPixelsX(700));
    auto *f1 = new QHBoxLayout(Frame1);
    f1->addWidget(new QLabel(QStringLiteral("Year"), Frame1));
    f1->addWidget(cmbyr);
    f1->addSpacing(12);
    f1->addWidget(new QLabel(QStringLiteral("DAP"), Frame1));
    f1->addWidget(cmvorn);
    f1->addSpacing(12);
    f1->addWidget(new QLabel(QStringLiteral("Decimals"), Frame1));
    f1->addWidget(txtDecimals);
    f1->addStretch();

    auto *fmeDale = new QGroupBox(this);
    flxdale = new grid::FlexGrid(fmeDale);
    flxdale->setObjectName(QStringLiteral("flxdale"));
    auto *fd = new QVBoxLayout(fmeDale);
    fd->addWidget(flxdale);
    grid::FlexGridModel &g = flxdale->model();
    // Column 0 holds the unit and columns 1 to 6 the figures, the same order as the array's fourth
    // dimension. The two rows are a start only; reload() sets the real number.
    g.setCols(7);
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(0);

    auto *fmeSavecnacel = new QGroupBox(this);
    cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), fmeSavecnacel);
    cmdSave = new QPushButton(QStringLiteral("Save &As"), fmeSavecnacel);
    cmdPrint = new QPushButton(QStringLiteral("&Print"), fmeSavecnacel);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), fmeSavecnacel);
    auto *fb = new QHBoxLayout(fmeSavecnacel);
    for (QPushButton *b : {cmdRefresh, cmdSave, cmdPrint, cmdCancel})
        fb->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(fmeDale, 1);
    layout->addWidget(fmeSavecnacel);
    resize(ui::twipsToPixels(8400, 4500));
    ui::centreOnScreen(*this);

    // activated comes from a choice by the user, not from setCurrentIndex, so code that moves a
    // list itself must also set the index member and refill the grid, as reload() does.
    connect(cmbyr, &QComboBox::activated, this, [this] { cmbyr_Click(); });
    connect(cmvorn, &QComboBox::activated, this, [this] { cmvorn_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { applyDecimals(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // doPop may be unset; a right click then does nothing.
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button == grid::flex::RightButton && m_env.doPop)
            m_env.doPop(*flxdale);
    });
    // The tips belong to the heading row; on other rows the tip is cleared, or the last one would
    // linger. kTips has one entry for each of the seven columns, and the check for 0 to 6 keeps
    // the index inside it.
    connect(&g, &grid::FlexGridModel::mouseMove, this, [this](int, int, float, float) {
        const grid::FlexGridModel &m = flxdale->model();
        if (m.mouseRow() != 0)
            flxdale->setToolTip(QString());
        else if (m.mouseCol() >= 0 && m.mouseCol() <= 6)
            flxdale->setToolTip(QString::fromLatin1(kTips[m.mouseCol()]));
    });
    for (QObject *o : std::initializer_list<QObject *>{cmbyr, cmvorn, txtDecimals})
        o->installEventFilter(this);
    grid::takeNumbers(txtDecimals, entryRule(Entry::Decimals), QStringLiteral("Decimals"));
    ui::KeyPreview::closeOnEscape(this);
    reload();
}

// Sets the number of rows from VctrBPULst, while flxdalefill writes one row for each entry of the
// array's third dimension and does not resize. The study's unit list and the DALE array must
// therefore describe the same units.
void frmDale::reload()
{
    const StudyContext &ctx = *m_env.study;
    {
        // Keeps the clearing, refilling and index changes from reaching connected slots while the
        // lists are half built. The signals come back at the closing brace.
        const QSignalBlocker a(cmbyr), b(cmvorn);
        cmbyr->clear();
        cmvorn->clear();
        if (ctx.VctrYrLst.isArray())
            for (int i = 0; i < count(ctx.VctrYrLst); ++i)
                cmbyr->addItem(vb::CStr(ctx.VctrYrLst.array()(i)));
        if (ctx.MtxDAP.isArray())
            for (int i = 0; i < count(ctx.MtxDAP); ++i)
                cmvorn->addItem(dapText(ctx.MtxDAP.array(), i));
        // An empty list gets -1, Qt's index for no selection.
        cmbyr->setCurrentIndex(cmbyr->count() ? 0 : -1);
        cmvorn->setCurrentIndex(cmvorn->count() ? 0 : -1);
    }
    txtDecimals->setText(vb::CStr(m_env.settings->LDaleDecPlcs));
    grid::FlexGridModel &g = flxdale->model();
    // One row more than there are units, for the headings: 12 units give 13 rows, and no units
    // leave the heading row alone.
    g.setRows(count(ctx.VctrBPULst) + 1);
    g.setTextMatrix(0, 0, ctx.sBPUDscrptr);
    const char *heads[] = {"E0_F", "DALE_F", "E0_M", "DALE_M", "E0_P", "DALE_P"};
    for (int c = 1; c <= 6; ++c)
        g.setTextMatrix(0, c, QString::fromLatin1(heads[c - 1]));
    m_year = 0;
    m_dap = 0;
    // Without DALE in memory (another study opened, say) the window shows no figures rather than old ones.
    if (!m_env.ArrDale || !m_env.ArrDale->isArray()) {
        for (int r = 1; r < g.rows(); ++r)
            for (int c = 0; c < g.cols(); ++c)
                g.setTextMatrix(r, c, QString());
        return;
    }
    flxdalefill(m_year, m_dap);
}

// Draws the slice at the two indices: the third dimension runs down the rows, the fourth across
// the columns. Exceptions end here as a message and false, and cells written before the failure
// keep their new text.
bool frmDale::flxdalefill(int yearIndex, int dapIndex)
{
    try {
        VornSettings &s = *m_env.settings;
        // More than 10 decimals are replaced by 2 in the settings themselves, not just for this
        // drawing: 10 stays, 12 becomes 2.
        if (vb::Val(vb::CStr(s.LDaleDecPlcs)) > 10) {
            s.LDaleDecPlcs = vb::Variant(int16_t(2));
            txtDecimals->setText(QStringLiteral("2")); // the box shows the decimals in effect
        }
        // Half goes to the even neighbour, so a setting of 2.5 gives 2 and 3.5 gives 4. A negative
        // number passes this line and is raised to 0 where the figures are rounded.
        const int decimals = int(vb::roundHalfEven(vb::Val(vb::CStr(s.LDaleDecPlcs))));
        // reload() blanks the grid and returns before getting here without an array. The list
        // choices and Refresh do not check, so for them the missing array becomes the error
        // message below.
        if (!m_env.ArrDale || !m_env.ArrDale->isArray())
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        const vb::VArray &dale = m_env.ArrDale->array();
        grid::FlexGridModel &g = flxdale->model();
        for (int r = dale.lbound(3); r <= dale.ubound(3); ++r)
            for (int c = 0; c <= 6; ++c) {
                // With 1 decimal, 71.256 becomes 71.3. Null gives an empty cell, and a text in a
                // figure column is shown as it is.
                const vb::Variant &v = dale(yearIndex, dapIndex, r, c);
                // The BPU id is an id even when it is made of digits ("007" stays "007").
                const QString text = c != 0 && v.isNumberType()
                                         ? vb::CStr(vb::Variant(vb::Round(v.toDouble(), std::max(decimals, 0))))
                                         : (v.isNull() ? QString() : vb::CStr(v));
                // Array row 0 goes to grid row 1, just below the headings.
                g.setTextMatrix(r + 1, c, text);
            }
        grid::widenColsToText(*flxdale);
        return true;
    } catch (const std::exception &ex) {
        ui::prompter().msgBox(QStringLiteral("Error is: ") + vb::errorDescription(vb::asVbError(ex)), ui::vbOKOnly);
        return false;
    }
}

void frmDale::cmbyr_Click()
{
    const StudyContext &ctx = *m_env.study;
    // Starts one past the end, so a text that matches no year leaves 3 for a list of three instead
    // of keeping the former year. The first match wins.
    int index = count(ctx.VctrYrLst);
    for (int i = 0; i < count(ctx.VctrYrLst); ++i)
        if (vb::CDbl(ctx.VctrYrLst.array()(i)) == vb::Val(cmbyr->currentText())) {
            index = i;
            break;
        }
    m_year = index;
    flxdalefill(m_year, m_dap);
}

void frmDale::cmvorn_Click()
{
    const StudyContext &ctx = *m_env.study;
    int index = count(ctx.MtxDAP);
    for (int i = 0; i < count(ctx.MtxDAP); ++i)
        if (dapText(ctx.MtxDAP.array(), i) == cmvorn->currentText()) {
            index = i;
            break;
        }
    m_dap = index;
    flxdalefill(m_year, m_dap);
}

void frmDale::applyDecimals()
{
    // The cap keeps a large entry within 16 bits: 40000 is stored as 32767, and flxdalefill then
    // turns it into 2, in the box as well.
    m_env.settings->LDaleDecPlcs = vb::Variant(int16_t(std::min(32767.0, vb::Val(txtDecimals->text()))));
    flxdalefill(m_year, m_dap);
}

void frmDale::cmdSave_Click()
{
    ui::guardHandler(
        [&] {
            const grid::FlexGridModel &g = flxdale->model();
            TableSave save;
            ui::PrompterNotices shown;
            save.rows = FnRmvBlanks(FnGridToArr(g), 2, &shown);
            // The field names come from the heading row: the study's own word for the unit first,
            // then E0_F to DALE_P.
            vb::VArray names({vb::Dim{0, g.cols() - 1}});
            for (int c = 0; c < g.cols(); ++c)
                names(c) = vb::Variant(g.textMatrix(0, c));
            save.fieldNames = vb::Variant(names);
            save.initialFolder = saveDialogFolder(*m_env.settings);
            save.studyDatabase = m_env.studyDatabase ? m_env.studyDatabase() : QString();
            save.textAppends = true;
            save.labelColumns = 1; // the unit's id stays an id ("007")
            CommonDialog1.offeredName = ui::fileNameOfTitle(windowTitle());
            saveTableAs(save, CommonDialog1);
        },
        ui::plainError());
}

void frmDale::cmdPrint_Click()
{
    // The unit begins every page across.
    ui::guardHandler(
        [&] {
            PrintArr(flxdale->model(), printoutHeading(windowTitle()), GridPrintLayout{{}, 0, 1, 1});
        },
        ui::plainError());
}

bool frmDale::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const QString t = k->text();
    // Character codes from 32 up count as typing. In the lists "2" (50) is swallowed, while Escape
    // (27) and the arrow keys, which carry no text, go on to their usual handling.
    const bool typed = !t.isEmpty() && t.at(0).unicode() >= 32;
    if (watched == cmbyr || watched == cmvorn)
        return typed; // the lists are chosen from, not typed into
    if (watched != txtDecimals)
        return false;
    // The main Enter key and the keypad's have different codes, so both are tested.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        applyDecimals();
        return true;
    }
    return false; // the box types by its rule
}

} // namespace vorn
