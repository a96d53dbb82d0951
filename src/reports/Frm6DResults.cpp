// The PAG1 detail window: its handlers pick the aggregate, DAP set and sequela rows and show what DetailTable
// builds.
#include "reports/Frm6DResults.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/NavButton.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "reports/DetailTable.h"
#include "reports/Pag1Groups.h"
#include "reports/ReportSaveAs.h"
#include "results/ResultGridData.h"
#include "results/ResultWindowParts.h"
#include "util/GridArray.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

using vb::Variant;
using vb::VArray;

using ui::navButton;

// Builds the controls and connects them to the handlers; no data is shown until Get6DArray runs.
// The session is held by reference and must outlive the window, while kept is shared, so the year
// position survives when the window is deleted.
Frm6DResults::Frm6DResults(ComputeSession &session, std::shared_ptr<Kept> kept, QWidget *parent)
    : QWidget(parent), m_session(session), m_kept(std::move(kept))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new grid::FlexGrid(this);
    grid::FlexGridModel &g = m_grid->model();
    g.setRows(2);
    g.setCols(3);
    m_lblUnit = new QLabel(this);
    QFont bold = m_lblUnit->font();
    bold.setBold(true);
    m_lblUnit->setFont(bold);
    m_lblUnit->setMinimumWidth(120);
    auto *yearLabel = new QLabel(QStringLiteral("Year"), this);
    m_cmbYear = new QComboBox(this);
    // Editable so that setEditText can show a year without any list entries, and disabled so that
    // the user cannot change it.
    m_cmbYear->setEditable(true);
    m_cmbYear->setEnabled(false);
    m_cmbYear->setMinimumContentsLength(6);
    m_first = navButton(this, Qt::NoArrow, QStringLiteral("Move First"), QStringLiteral("|<"));
    m_prev = navButton(this, Qt::LeftArrow, QStringLiteral("Move previous"), QStringLiteral("<"));
    m_next = navButton(this, Qt::RightArrow, QStringLiteral("Move Next "), QStringLiteral(">"));
    m_last = navButton(this, Qt::NoArrow, QStringLiteral("Move Last"), QStringLiteral(">|"));
    m_savAs = new QPushButton(QStringLiteral("&Save As..."), this);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    auto *dapLabel = new QLabel(QStringLiteral("DAP"), this);
    m_cmvorn = new QComboBox(this);
    m_cmvorn->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto *top = new QHBoxLayout;
    top->addWidget(m_lblUnit);
    top->addWidget(yearLabel);
    top->addWidget(m_cmbYear);
    top->addSpacing(12);
    for (QToolButton *b : {m_first, m_prev, m_next, m_last})
        top->addWidget(b);
    top->addSpacing(12);
    top->addWidget(m_savAs);
    top->addWidget(m_close);
    top->addSpacing(12);
    top->addWidget(dapLabel);
    top->addWidget(m_cmvorn);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(m_cmvorn, &QComboBox::activated, this, [this] { cmvorn_Click(); });
    connect(m_first, &QToolButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_prev, &QToolButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(m_next, &QToolButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_last, &QToolButton::clicked, this, [this] { cmdlast_Click(); });
    connect(m_savAs, &QPushButton::clicked, this, [this] { cmdSavAs_Click(); });
    // Goes through close(), so closeEvent runs for the button as it does for the window frame.
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(&g, &grid::FlexGridModel::dblClick, this, [this] { msflgADW_DblClick(); });
    wireResultGrid(this, m_grid, m_session);
}

// Qt sends a show event each time the window is shown again. m_placed limits the placing to the
// first one, so a size or position the user has chosen since is kept.
void Frm6DResults::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    fillDocumentArea(this);
}

// The double-click flag belongs to the session and would stay set after this window is gone, so it
// is cleared here.
void Frm6DResults::closeEvent(QCloseEvent *event)
{
    if (m_session.SqlaDblClk)
        *m_session.SqlaDblClk = false;
    event->accept();
}

// Highest position in label vector 1, which names the units. Without such a vector, or with an
// empty one, it is 0, so the navigation handlers can use the result as an index limit without a
// check of their own.
int Frm6DResults::lastUnit() const
{
    if (!m_labels.isAllocated() || m_labels.ubound(1) < 1 || !m_labels(1).isArray())
        return 0;
    return std::max(0, m_labels(1).array().ubound(1));
}

// Label of the current unit, or an empty string when the labels have no entry for it. The error
// notice of Fill6DGrid calls this too, so it has to cope with labels that are not loaded.
QString Frm6DResults::unitLabel() const
{
    if (!m_labels.isAllocated() || m_labels.ubound(1) < 1 || !m_labels(1).isArray())
        return {};
    const VArray &units = m_labels(1).array();
    return m_iUnitIdx <= units.ubound(1) ? vb::CStr(units(m_iUnitIdx)) : QString();
}

void Frm6DResults::Get6DArray(const VArray &arr, const VArray &labels, int16_t measure)
{
    if (arr.rank() != 6) {
        close();
        return;
    }
    ui::guardHandler(
        [&] {
            // The array, labels and measure are stored together because Fill6DGrid and InsSqla6D
            // read them again on later clicks.
            m_arr = arr;
            m_labels = labels;
            m_iMsr = measure;
            {
                // Clearing and refilling the list changes its current index; blocking keeps those
                // changes from being signalled while the list is half built.
                const QSignalBlocker block(m_cmvorn);
                m_cmvorn->clear();
                const VArray dap = arrayOf(m_session.study->MtxDAP);
                for (int i = 0; dap.isAllocated() && i <= dap.ubound(1); ++i)
                    m_cmvorn->addItem(GetDap(dap, i));
            }
            // The -1 for an unknown year is not stored, so m_kept stays usable as an index.
            const int y = reports::yearPosition(labels, Variant(m_session.study->iBDSYear));
            if (y >= 0)
                m_kept->iYrIdx = y;
            // Both positions must be reset before the fill, since positions from an earlier array
            // may lie outside this one.
            m_iDapIdx = 0;
            m_iUnitIdx = 0;
            Fill6DGrid();
        },
        [](const vb::VbError &e) {
            return ui::Notice{
                QStringLiteral("Error in Displaying Results  ") + vb::errorDescription(e), ui::Severity::Plain, {}};
        });
}

// Runs the grouping first and loads the window only if it yields a report. Units without results
// do not stop it: they are named in a message and the remaining aggregates are shown.
bool Frm6DResults::ShowPag1Rpt(const VArray &arr, const VArray &labels, int16_t measure)
{
    ui::sounds().play(m_session.settings->sLBussy);
    // Declared outside the try so that the result is still there after it.
    std::optional<reports::Pag1Report> groups;
    try {
        groups = reports::MKPag1Rpt(arr, labels, m_session.studyDb->dbMain, m_session.study->sBDSId);
    } catch (...) {
        // The rethrow skips the same call below, so it is made here as well.
        ui::sounds().play(QString());
        throw;
    }
    ui::sounds().play(QString());
    if (!groups) {
        ui::prompter().msgBox(QStringLiteral("No PAG1 ") + m_session.study->sPAG1Dscrptr + QStringLiteral(" Available"),
                              ui::vbOKOnly);
        return false;
    }
    if (!groups->missingUnits.isEmpty())
        ui::prompter().msgBox(QStringLiteral("These units have no results in memory and are left out: ")
                                  + groups->missingUnits.join(QStringLiteral(", ")),
                              ui::vbExclamation);
    Get6DArray(groups->arr, groups->labels, measure);
    showResultWindow(this);
    return true;
}

// Redraws everything from the stored array and the current year, unit and DAP positions, so
// callers set their position first. detailTable runs before the grid is touched: if it throws, the
// previous table, unit label and year stay on screen.
void Frm6DResults::Fill6DGrid()
{
    ui::guardHandler(
        [this] {
            // Names are read afresh for each table: a cause renamed while the window is open shows its new name.
            NameLookup names(&m_session.studyDb->dbMain);
            ui::PrompterNotices shown;
            const Variant table = reports::detailTable(m_arr, m_labels, m_kept->iYrIdx, m_iUnitIdx, m_iDapIdx, m_iMsr,
                                                       m_session.settings->RsltDecPlcs, names, &shown,
                                                       m_session.mainProgress);
            grid::FlexGridModel &g = m_grid->model();
            FnArrToGrid(table, g, 1, 1);
            const VornSettings &s = *m_session.settings;
            // The widths from the settings are set first and widenColsToText runs after them, as
            // it would otherwise be overridden. The column checks cover a table narrower than
            // three columns.
            g.setColWidth(0, s.Rdc1);
            if (g.cols() > 1)
                g.setColWidth(1, s.Rdc2);
            if (g.cols() > 2)
                g.setColWidth(2, s.Rdc3);
            grid::widenColsToText(*m_grid);
            m_lblUnit->setText(unitLabel());
            // Brings the list in line with m_iDapIdx without signalling a change.
            const QSignalBlocker block(m_cmvorn);
            m_cmvorn->setCurrentIndex(m_iDapIdx);
            const VArray &years = m_labels(0).array();
            m_cmbYear->setEditText(m_kept->iYrIdx <= years.ubound(1) ? vb::CStr(years(m_kept->iYrIdx)) : QString());
        },
        [this](const vb::VbError &e) {
            // detailTable shows the progress display and hides it only when it finishes, so an
            // error on the way leaves it to this handler.
            if (m_session.mainProgress)
                m_session.mainProgress->setShown(false);
            // Error 9 here means that a position or label vector does not fit the array, which the
            // user is told as a unit without values. The label is that of the unit just asked for,
            // since the index has already moved.
            if (e.number() == vb::err::SubscriptOutOfRange)
                return ui::Notice{QStringLiteral("values for ") + unitLabel() + QStringLiteral(" not calculated "),
                                  ui::Severity::Plain,
                                  {}};
            return ui::Notice{vb::errorDescription(e), ui::Severity::Plain, {}};
        });
}

void Frm6DResults::cmvorn_Click()
{
    // currentIndex() is -1 when the list is empty; that becomes 0.
    m_iDapIdx = std::max(0, m_cmvorn->currentIndex());
    Fill6DGrid();
}

// The position is set before the fill, which reads it. The buttons are then set outright instead
// of being worked out from lastUnit().
void Frm6DResults::cmdFirst_Click()
{
    m_iUnitIdx = 0;
    Fill6DGrid();
    m_next->setEnabled(true);
    m_prev->setEnabled(false);
}

void Frm6DResults::cmdlast_Click()
{
    // Without unit labels this is 0, the same position as the first unit.
    m_iUnitIdx = lastUnit();
    Fill6DGrid();
    m_next->setEnabled(false);
    m_prev->setEnabled(true);
}

// Steps one unit on and stops at the last. With lastUnit() at 2, a click at 1 moves to 2 and turns
// Next off, while a click at 0 moves to 1 and leaves it on.
void Frm6DResults::cmdNext_Click()
{
    if (m_iUnitIdx < lastUnit())
        ++m_iUnitIdx;
    if (m_iUnitIdx >= lastUnit()) {
        m_iUnitIdx = lastUnit();
        m_next->setEnabled(false);
    }
    m_prev->setEnabled(true);
    Fill6DGrid();
}

// The mirror of cmdNext_Click: from unit 1 it moves to 0 and turns Previous off, and from 0 it
// stays there.
void Frm6DResults::cmdPrev_Click()
{
    if (m_iUnitIdx > 0)
        --m_iUnitIdx;
    if (m_iUnitIdx <= 0) {
        m_iUnitIdx = 0;
        m_prev->setEnabled(false);
    }
    m_next->setEnabled(true);
    Fill6DGrid();
}

// Does nothing unless the session has the double-click flag and it is set. sequelaClick decides
// from the grid and the clicked column whether rows are to be opened or have been closed; only
// opening needs InsSqla6D.
void Frm6DResults::msflgADW_DblClick()
{
    if (!m_session.SqlaDblClk || !*m_session.SqlaDblClk)
        return;
    ui::guardHandler(
        [this] {
            const SequelaClick click = sequelaClick(m_grid->model(), m_grid->model().mouseCol());
            if (click.open)
                InsSqla6D();
            // Both outcomes change which rows the grid holds, so the columns are fitted again.
            if (click.open || click.closed)
                grid::widenColsToText(*m_grid);
        },
        ui::plainError());
}

// Adds the sequela rows for the cause in the grid's current row. Errors are left to the guard in
// msflgADW_DblClick.
void Frm6DResults::InsSqla6D()
{
    grid::FlexGridModel &g = m_grid->model();
    // Column 0 holds the cause code, which is looked up in label vector 3. A row whose code is not
    // found there gives -1 and nothing is inserted.
    const int c = getCobIndex(Variant(g.textMatrix(g.row(), 0)), m_labels, 3);
    if (c == -1)
        return;
    NameLookup names(&m_session.studyDb->dbMain);
    // Uses the same unit, measure, year and DAP positions as Fill6DGrid, so the inserted rows
    // belong to the slice on screen.
    const Variant table = AdwbpucollapseSqla(m_arr, m_iUnitIdx, m_iMsr, c, m_kept->iYrIdx, m_iDapIdx, names);
    ui::PrompterNotices shown;
    insertSequelaRows(g, table, m_session.settings->RsltDecPlcs, &shown);
}

void Frm6DResults::cmdSavAs_Click()
{
    // Set again at each save, so the offered name follows the current window title.
    m_dialog.offeredName = ui::fileNameOfTitle(windowTitle());
    reports::saveReportAs(reports::ReportWindow::Detail, m_grid->model(), m_dialog,
                          m_session.settings ? saveDialogFolder(*m_session.settings) : QString());
}

} // namespace vorn
