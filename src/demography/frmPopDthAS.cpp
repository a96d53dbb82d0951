/*
 * Takes age intervals, typed or chosen from a menu of standard sets, and regroups the study year's
 * population or deaths by age and sex into them. Showing the window runs Form_Activate, which
 * picks the first BPU and finds the top age that the five-year preset needs. The grid then holds
 * the intervals and the option buttons keep the sex layout in ButVal. cmdOK_Click reads both, has
 * the intervals checked as a whole, leaves the regrouped figures in vArrData and passes this
 * window to the result form. While typing, onEnter records the cell that proccellvalid then
 * judges, so the two must run in that order.
 */
#include "demography/frmPopDthAS.h"
#include "setup/EntryRule.h"
#include "demography/frmShowRsltpopdth.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/YearHeading.h"
#include "platform/value/Runtime.h"
#include "util/GridArray.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

using namespace demog;
using vb::Variant;

namespace {

// The age intervals typed: whole ages, the last interval possibly open ("w" as its EAI). A new column is one row.
grid::GridColumns intervalColumns()
{
    // The end age needs a rule of its own because it also takes the word "w"; a start age is
    // always a number.
    grid::ColumnRule eai = wholeEntryRule(Quantity::Age);
    eai.word = QStringLiteral("w");
    return {{QStringLiteral("BAI"), 1200, wholeEntryRule(Quantity::Age)}, {QStringLiteral("EAI"), 1200, eai}};
}

} // namespace

frmPopDthAS::frmPopDthAS(DemographyEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmPopDthAS"));
    // Esc closes the window from any control, except in an open edit, which it takes back.
    ui::KeyPreview::closeOnEscape(this);
    setWindowTitle(QStringLiteral("[Population] by Age and Sex"));
    ui::headWithYear(this);
    auto *label2 = new QLabel(
        QStringLiteral("1.(Right-click on the grid to select standard age definitions, or           "
                       "Enter values for Customized age definitions "),
        this);
    label2->setWordWrap(true);
    m_grid = new grid::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("msflgAGM"));
    grid::FlexGridModel &g = m_grid->model();
    // One heading row and one blank interval, so intervals start at grid row 1 and the row above
    // the first one is the heading, not an age.
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    grid::layOutColumns(g, intervalColumns());
    m_grid->setMinimumWidth(180);

    m_lbl3Step = new QLabel(this);
    m_lbl3Step->setWordWrap(true);
    auto *frame1 = new QGroupBox(this);
    auto *opts = new QVBoxLayout(frame1);
    const std::pair<const char *, const char *> options[] = {{"ALL", "All"},
                                                             {"MF", "Male and Female Only"},
                                                             {"P", "Persons Only"},
                                                             {"F", "Female Only"},
                                                             {"M", "Male Only"}};
    // The code, not the caption, is what ButVal holds and what sexLayoutOf receives on OK. A code
    // added here must therefore be one that sexLayoutOf knows.
    for (auto [code, caption] : options) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), frame1);
        const QString c = QString::fromLatin1(code);
        // Nothing is computed until OK; "All" is chosen from the start so that OK always has a layout.
        b->setChecked(c == ButVal);
        connect(b, &QRadioButton::clicked, this, [this, c] { ButVal = c; });
        opts->addWidget(b);
        m_options.push_back({c, b});
    }
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *right = new QVBoxLayout;
    right->addWidget(m_lbl3Step);
    right->addWidget(frame1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    right->addLayout(buttons);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label2);
    layout->addLayout(body, 1);
    resize(560, 420);

    m_menu = new QMenu(QStringLiteral("ASG"), this);
    m_menu->setObjectName(QStringLiteral("mnu_ASG"));
    m_menu->addAction(QStringLiteral("&Five Age Groups"), this, [this] { mnu_5_Click(); })
        ->setObjectName(QStringLiteral("mnu_5"));
    m_menu->addAction(QStringLiteral("&Seven Age Groups"), this, [this] { mnu_7_Click(); })
        ->setObjectName(QStringLiteral("mnu_7"));
    m_menu->addAction(QStringLiteral("&Five Year Age Groups"), this, [this] { mnu_5Yr_Click(); })
        ->setObjectName(QStringLiteral("mnu_5Yr"));

    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // Enter on a BAI goes on to its EAI; Enter on the last EAI, when the row is sound, starts the next interval one
    // year above it.
    grid::GridContract typed = grid::GridContract::editable(wholeEntryRule(Quantity::Age));
    // The same column rules drive the layout above and what may be typed here, so a change in
    // intervalColumns reaches both.
    m_grid->declare(grid::declareColumns(typed, intervalColumns()));
    connect(m_grid, &grid::FlexGrid::cellEntered, this, [this](int row, int col) { onEnter(row, col); });
    // The menu opens at the mouse pointer, so the position sent with the signal is left unused.
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button == grid::flex::RightButton)
            m_menu->popup(QCursor::pos());
    });
}

grid::FlexGridModel &frmPopDthAS::msflgAGM()
{
    return m_grid->model();
}

// Gives null for a code that is not among the options, so the caller has to test the result.
QRadioButton *frmPopDthAS::option(const QString &code) const
{
    for (const auto &[c, b] : m_options)
        if (c == code)
            return b;
    return nullptr;
}

// The list counts from 0, so an upper bound of 4 means 5 entries. Without a list the count is 0.
int frmPopDthAS::bpuCount() const
{
    const Variant &list = m_env.ctx->VctrBPULst;
    return list.isArray() ? list.array().ubound(1) + 1 : 0;
}

// Runs on every show event, so a window hidden by OK and shown again returns to the first BPU and
// rereads the study year.
void frmPopDthAS::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void frmPopDthAS::Form_Activate()
{
    m_cellError = false;
    if (!m_env.ctx->VctrBPULst.isArray()) {
        ui::prompter().msgBox(QStringLiteral("No BPU values for the current study.The report cannot be generated."),
                              ui::vbExclamation);
        // The show event is still being handled here, so the close waits for the event loop.
        // Passing this as the context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    IBpu = 0;
    sBpuVal = m_env.ctx->VctrBPULst.array()(0);
    // The top age comes from the population figures even when the window is reporting deaths.
    maxBAI = presetTopAge(m_env.ctx->ArrPop4D, studyYearIndex(m_env.ctx->VctrYrLst, m_env.ctx->iBDSYear));
    // A null pointer, or any value other than 2, means population. cmdOK_Click makes the same test
    // again, so the two must stay alike.
    const bool deaths = m_env.iPopDth && *m_env.iPopDth == 2;
    setWindowTitle(deaths ? QStringLiteral("Deaths by Age and Sex") : QStringLiteral("Population by age and Sex"));
    m_lbl3Step->setText(QStringLiteral("2.Click on the respective Option Button to read the %1 for the age intervals "
                                       "specified for various options.")
                            .arg(deaths ? QStringLiteral("deaths") : QStringLiteral("populations")));
}

// Only blank rows at the end are dropped. A blank row in the middle stays, so that entry i is
// still grid row i + 1 and a failed check can point at the right row. With 0-4, 5-9 and two blank
// rows, two intervals come back.
std::vector<AgeInterval> frmPopDthAS::intervals() const
{
    std::vector<AgeInterval> out;
    const grid::FlexGridModel &g = m_grid->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back({g.textMatrix(r, 0).trimmed(), g.textMatrix(r, 1).trimmed()});
    // Rows left empty after the last interval are not intervals.
    while (out.size() > 1 && out.back().bai.isEmpty() && out.back().eai.isEmpty())
        out.pop_back();
    return out;
}

void frmPopDthAS::setIntervals(const std::vector<AgeInterval> &iv)
{
    grid::FlexGridModel &g = msflgAGM();
    g.setRows(int(iv.size()) + 1);
    for (size_t i = 0; i < iv.size(); ++i) {
        g.setTextMatrix(int(i) + 1, 0, iv[i].bai);
        g.setTextMatrix(int(i) + 1, 1, iv[i].eai);
    }
    // The alignment call names no cell, so the current cell must be set first; this also leaves
    // the cursor on the last end age.
    g.setRow(g.rows() - 1);
    g.setCol(1);
    g.setCellAlignment(7);
}

void frmPopDthAS::mnu_5_Click()
{
    setIntervals(fiveAgeGroups());
}

void frmPopDthAS::mnu_7_Click()
{
    setIntervals(sevenAgeGroups());
}

// Unlike the other two presets this one depends on maxBAI, so Form_Activate must have run before
// it.
void frmPopDthAS::mnu_5Yr_Click()
{
    setIntervals(fiveYearAgeGroups(maxBAI));
}

// Judges the cell last recorded by onEnter, not the grid's current cell, and shows a message on
// refusal. A recorded row that is the heading or no longer exists, as after a shorter preset,
// counts as valid.
bool frmPopDthAS::proccellvalid()
{
    grid::FlexGridModel &g = msflgAGM();
    const int pr = m_lastRow, pc = m_lastCol;
    if (pr < 1 || pr >= g.rows())
        return true;
    // Always returns false so that a check can return it directly. The value is erased only when
    // it conflicts with another age; a blank cell has nothing to erase.
    auto fail = [&](const QString &text, int col, bool empty) {
        ui::prompter().msgBox(text, ui::vbExclamation);
        g.setRow(pr);
        g.setCol(col);
        if (empty)
            g.setTextMatrix(pr, col, QString());
        m_grid->setFocus();
        m_cellError = true;
        return false;
    };
    const QString bai = g.textMatrix(pr, 0), eai = g.textMatrix(pr, 1);
    if (g.textMatrix(pr, pc).isEmpty())
        return fail(QStringLiteral("The cell should not be left blank"), pc, false);
    // Equal ages pass, since 5 to 5 is a single year of age. For 10 to 5, the column typed last
    // decides which of the two cells is blamed and emptied.
    if (!isOpenMark(eai) && !eai.isEmpty() && !bai.isEmpty() && vb::Val(eai) < vb::Val(bai))
        return pc == 0 ? fail(QStringLiteral("The BAI value should not be morethan EAI value"), 0, true)
                       : fail(QStringLiteral("The EAI value should not be Less than BAI value"), 1, true);
    // Starts at the second interval, as row 1 has only the heading above it. After an interval
    // ending at 4, a start of 4 is refused while 5 passes, and so does 7: a gap is not refused
    // here.
    if (pr >= 2 && !bai.isEmpty() && vb::Val(bai) <= vb::Val(g.textMatrix(pr - 1, 1))
        && !isOpenMark(g.textMatrix(pr - 1, 1)))
        return fail(QStringLiteral("The BAI value entered must be greater than previous row EAI value"), 0, true);
    // A cell that passes clears the mark of an earlier refusal.
    m_cellError = false;
    return true;
}

void frmPopDthAS::onEnter(int row, int col)
{
    grid::FlexGridModel &g = msflgAGM();
    // Must be stored before proccellvalid is called below, which reads them to know what to check.
    m_lastRow = row;
    m_lastCol = col;
    // An interval is typed along its row: its start age, then its end age.
    if (col == 0) {
        g.setCol(1);
        return;
    }
    // The order of the tests matters: proccellvalid can show a message, so it is reached only for
    // an end age in the last row. Edits in earlier rows wait for the check made on OK. An open end
    // adds no row, as nothing can follow it.
    if (col == 1 && row == g.rows() - 1 && proccellvalid() && !isOpenMark(g.textMatrix(row, 1))) {
        const QString end = g.textMatrix(row, 1);
        g.setRows(g.rows() + 1);
        // An end age of 14 starts the next row at 15.
        g.setTextMatrix(g.rows() - 1, 0, QString::number(int(vb::Val(end)) + 1));
    }
}

// Each refusal returns before vArrData is assigned, so the earlier figures stay and this window
// remains open, except where the BPU is lacking and it closes.
void frmPopDthAS::cmdOK_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &g = msflgAGM();
            if (g.rows() < 2 || g.textMatrix(1, 0).trimmed().isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("The Age Intervals are not set, Please enter the Age Intervals"),
                                      ui::vbExclamation);
                return;
            }
            const Variant &list = m_env.ctx->VctrBPULst;
            // The list belongs to the shared context and may have changed since the window was
            // shown, so the BPU is tested and read afresh.
            if (!list.isArray() || IBpu > list.array().ubound(1) || vb::isBlank(list.array()(IBpu))) {
                ui::prompter().msgBox(QStringLiteral("NO BPU values are exist for the current study"));
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
            sBpuVal = list.array()(IBpu);
            std::vector<AgeInterval> iv = intervals();
            // The last interval with no end is the open one.
            if (!iv.back().bai.isEmpty() && iv.back().eai.isEmpty()) {
                // With 0-4 and then 5 left without an end, the last interval becomes 5-w. It is
                // written to the grid too, so the user sees what was used; the heading row makes
                // iv.size() the row of the last interval.
                iv.back().eai = QStringLiteral("w");
                g.setTextMatrix(int(iv.size()), 1, QStringLiteral("w"));
            }
            const IntervalCheck check = checkIntervals(iv);
            if (!check.ok()) {
                ui::prompter().msgBox(check.message, ui::vbExclamation);
                g.setRow(check.row);
                g.setCol(check.col);
                m_grid->setFocus();
                return;
            }
            const bool deaths = m_env.iPopDth && *m_env.iPopDth == 2;
            const Variant &source = deaths ? m_env.ctx->ArrDth4D : m_env.ctx->ArrPop4D;
            vArrData = regroupByInterval(source, studyYearIndex(m_env.ctx->VctrYrLst, m_env.ctx->iBDSYear), IBpu, iv,
                                         sexLayoutOf(ButVal));
            const QString name = QString::fromLatin1(demogform::frmShowRsltpopdth);
            auto *result = ui::forms().form<frmShowRsltpopdth>(name);
            if (!result)
                return;
            result->setWindowTitle(deaths ? QStringLiteral("Deaths by Age and Sex")
                                          : QStringLiteral("Population by Age and Sex"));
            if (QMdiSubWindow *sub = ui::forms().subWindow(name))
                sub->setWindowTitle(result->windowTitle());
            // The result form is given this window itself, so vArrData and sBpuVal have to be set
            // by now. This window is hidden only once the result has been filled and shown.
            result->showResult(*this);
            ui::forms().show(name);
            ui::forms().hide(QString::fromLatin1(demogform::frmPopDthAS));
        },
        ui::plainError());
}

} // namespace vorn
