// The summary report windows: their handlers pick the unit, DAP set and N and show what SummaryReport builds.
#include "reports/frmSummaryReport.h"
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "reports/NLeadCause6D.h"
#include "reports/ReportSaveAs.h"
#include "reports/SummaryReport.h"
#include "results/ResultWindowParts.h"
#include "util/GridArray.h"
#include "results/RsltGridExport.h"
#include "util/PrintArr.h"
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

using vb::Variant;
using vb::VArray;

namespace {

QPushButton *button(QWidget *parent, const QString &text, const QString &tip)
{
    // The Qt parent owns the button and deletes it, so callers keep a plain pointer.
    auto *b = new QPushButton(text, parent);
    b->setToolTip(tip);
    return b;
}

ui::Notice describe(const vb::VbError &e)
{
    return ui::Notice{vb::errorDescription(e), ui::Severity::Plain, {}};
}

} // namespace

frmSummaryReport::frmSummaryReport(ComputeSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    // Closing the window deletes it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new grid::FlexGrid(this);
    grid::FlexGridModel &g = m_grid->model();
    g.setRows(2);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    m_close = button(this, QStringLiteral("&Close"), QStringLiteral("Closes the Form"));
    m_print = button(this, QStringLiteral("&Print"), QString());
    m_saveAs = button(this, QStringLiteral("&Save As"), QStringLiteral("To Save As"));
    // The four step buttons and the unit label are children of this frame, so launch shows or
    // hides them all by the frame alone.
    m_frameNav = new QFrame(this);
    m_top = button(m_frameNav, QStringLiteral("<<"), QStringLiteral("First"));
    m_prev = button(m_frameNav, QStringLiteral("<"), QStringLiteral("Previous"));
    m_next = button(m_frameNav, QStringLiteral(">"), QStringLiteral("Next"));
    m_last = button(m_frameNav, QStringLiteral(">>"), QStringLiteral("Last"));
    m_lblslcRgn = new QLabel(m_frameNav);
    QFont bold = m_lblslcRgn->font();
    bold.setBold(true);
    m_lblslcRgn->setFont(bold);
    // Room for a unit or aggregate id whatever the frame was sized for when it was last shown.
    m_lblslcRgn->setMinimumWidth(140);
    auto *nav = new QHBoxLayout(m_frameNav);
    nav->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(m_top), static_cast<QWidget *>(m_prev), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last), static_cast<QWidget *>(m_lblslcRgn)})
        nav->addWidget(w);
    m_label1 = new QLabel(QStringLiteral("N Leading Causes"), this);
    m_txtN = new QLineEdit(this);
    // Three characters hold at most 999, which keeps the number within the int16_t the preference
    // is stored as.
    m_txtN->setMaxLength(3);
    m_txtN->setMaximumWidth(60);
    m_label1->hide();
    m_txtN->hide();
    auto *dapLabel = new QLabel(QStringLiteral("DAP ID"), this);
    m_cmvorn = new QComboBox(this);
    m_cmvorn->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto *top = new QHBoxLayout;
    top->addWidget(m_close);
    top->addWidget(m_print);
    top->addWidget(m_saveAs);
    top->addWidget(m_frameNav);
    top->addSpacing(20);
    top->addWidget(m_label1);
    top->addWidget(m_txtN);
    top->addSpacing(20);
    top->addWidget(dapLabel);
    top->addWidget(m_cmvorn);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    m_lacking = new QLabel(this);
    m_lacking->setWordWrap(true);
    m_lacking->hide();
    layout->addWidget(m_lacking);

    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(m_print, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(m_saveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(m_top, &QPushButton::clicked, this, [this] { cmdTop_Click(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(m_next, &QPushButton::clicked, this, [this] { cmdNxt_Click(); });
    connect(m_last, &QPushButton::clicked, this, [this] { cmdlast_Click(); });
    // activated comes from a choice by the user, not from setCurrentIndex, so code that moves the
    // box does not start a rebuild through it.
    connect(m_cmvorn, &QComboBox::activated, this, [this] { cmvorn_Click(); });
    m_txtN->installEventFilter(this);
    grid::takeNumbers(m_txtN, entryRule(Entry::LeadingCauses), QStringLiteral("N Leading Causes"));
    wireResultGrid(this, m_grid, m_session);
}

// Losing the focus stores the N and then goes on to the box, which still needs the event for its
// own handling. A key press stops here when nKeyPress took it.
bool frmSummaryReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtN && event->type() == QEvent::FocusOut)
        storeN();
    if (watched == m_txtN && event->type() == QEvent::KeyPress)
        return nKeyPress(*static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool frmSummaryReport::nKeyPress(const QKeyEvent &key)
{
    // The box types by its rule (takeNumbers); Enter applies the number.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        applyN();
        return true;
    }
    return false;
}

// Reports over all units, or without a usable label vector, count as one unit, so that stepping
// ends at index 0 and no label is looked up.
int frmSummaryReport::unitCount() const
{
    if (m_reportDef.units == SummaryLayout::Units::All || !m_reportDef.labels.isAllocated()
        || !m_reportDef.labels(1).isArray())
        return 1;
    return m_reportDef.labels(1).array().ubound(1) + 1;
}

// Gives 0 when the study has no cause list, which makes effectiveN return 0 as well.
int frmSummaryReport::causeCount() const
{
    const VArray cob = arrayOf(m_session.study->MtxCobCd);
    return cob.isAllocated() ? cob.ubound(1) + 1 : 0;
}

// The definition, the unit index, the N and the DAP box must all be set before rebuild, which
// reads its whole request from them. The shown unit and DAP set start at 0 so that a failed first
// build has valid values to go back to.
void frmSummaryReport::launch(const SummaryLayout &reportDef)
{
    m_reportDef = reportDef;
    m_unit = 0;
    m_shownUnit = 0;
    m_shownDap = 0;
    setWindowTitle(reportDef.caption);
    m_frameNav->setVisible(reportDef.units == SummaryLayout::Units::One);
    // The N box belongs to the N reports only; the N shown is the N in effect.
    m_label1->setVisible(reportDef.nLeading);
    m_txtN->setVisible(reportDef.nLeading);
    if (reportDef.nLeading) {
        // A preference that is empty or below 1 counts as 1, then the number of causes caps it: 10
        // with 7 causes shows 7. The capped value goes to the window and the box, not back into
        // the settings here.
        m_n = reports::effectiveN(std::max(1, int(vb::Val(vb::CStr(m_session.settings->NleadingCauses)))),
                                  causeCount());
        m_txtN->setText(QString::number(m_n));
    }
    {
        // The box sends no signals while it is emptied and refilled.
        const QSignalBlocker block(m_cmvorn);
        m_cmvorn->clear();
        const VArray dap = arrayOf(m_session.study->MtxDAP);
        // The allocation test stands before ubound in the condition, so a study without DAP sets
        // leaves the box empty instead of failing.
        for (int i = 0; dap.isAllocated() && i <= dap.ubound(1); ++i)
            m_cmvorn->addItem(GetDap(dap, i));
        m_cmvorn->setCurrentIndex(0);
        // The DAP set's text whole, whatever room the window has: the box never gets narrower than it.
        m_cmvorn->setMinimumWidth(m_cmvorn->sizeHint().width());
    }
    // A unit report starts with both steps enabled; an aggregate report starts as First leaves it.
    if (reportDef.units == SummaryLayout::Units::One && reportDef.ranked)
        setButtons(false, true);
    else
        setButtons(true, true);
    // Shown only with a table: a launch that cannot build one leaves no empty window behind its message.
    if (rebuild())
        showResultWindow(this);
}

// Collects the request from the window's state, has buildSummaryTable compute it and touches the
// grid once a table is there. A refusal or an error therefore leaves the old figures standing, and
// the false result makes launch keep the window unshown.
bool frmSummaryReport::rebuild()
{
    bool built = false;
    ui::guardHandler(
        [&] {
            ui::sounds().play(m_session.settings->sLBussy);
            reports::SummaryRequest req;
            // The request points into m_reportDef instead of copying the arrays; it lives no
            // longer than this call, while the definition stays with the window.
            req.arr = &m_reportDef.arr;
            req.labels = &m_reportDef.labels;
            req.measure = m_reportDef.measure;
            // For a report over all units req.unit stays Empty, which sums every unit.
            if (m_reportDef.units == SummaryLayout::Units::One) {
                req.unit = m_reportDef.labels(1).array().at({m_unit});
                m_lblslcRgn->setText(vb::CStr(req.unit));
            }
            const VArray years = arrayOf(m_session.study->VctrYrLst);
            // The first year of the list is the one reported.
            req.year = years.isAllocated() ? years(0) : Variant();
            // An empty box has the index -1, which becomes set 0.
            req.dap = std::max(0, m_cmvorn->currentIndex());
            // An N report is ranked even when its definition does not say so, because the cut must
            // keep the largest shares. Other reports pass 0 and keep all rows.
            req.ranked = m_reportDef.nLeading || m_reportDef.ranked;
            req.n = m_reportDef.nLeading ? m_n : 0;
            req.decimals = reports::summaryDecimals(m_session.settings->LSumDecPlcs);
            // Names are read afresh for each table: a cause renamed while the window is open shows its new name.
            NameLookup names(&m_session.studyDb->dbMain);
            qint64 lacking = 0;
            const Variant table = reports::buildSummaryTable(
                req, years, [&names](const Variant &code) { return names.FnGetDisease(code); }, m_session.mainProgress,
                &lacking);
            ui::sounds().play(QString());
            // This return leaves just the lambda: built stays false, so the code after the guard
            // still puts the shown unit and DAP set back.
            if (!table.isArray()) {
                ui::prompter().msgBox(QStringLiteral("Results are not Loaded, Please select [Load stored results] from "
                                                     "the Compute menu item"),
                                      ui::vbInformation);
                return;
            }
            grid::FlexGridModel &g = m_grid->model();
            // Going down to one row drops the previous table first, so a shorter one, say 5 causes
            // after 10, has no old rows under it.
            g.setRows(1);
            VArray head = VArray::make1D(4);
            const QStringList h = reports::summaryHeadings(m_reportDef.valueHeading, m_reportDef.percentageHeading);
            for (int i = 0; i < 4; ++i)
                head(i) = Variant(h[i]);
            FnArrToGrid(table, g, 0, 0, Variant(head));
            const VornSettings &s = *m_session.settings;
            // Unranked single units and the report over all units share the Rsc widths; the ranked
            // single-unit tables take the Rdc ones.
            const bool unitReport = m_reportDef.units == SummaryLayout::Units::One && !m_reportDef.ranked;
            g.setColWidth(0, unitReport || m_reportDef.units == SummaryLayout::Units::All ? s.Rsc1 : s.Rdc1);
            g.setColWidth(1, unitReport || m_reportDef.units == SummaryLayout::Units::All ? s.Rsc2 : s.Rdc2);
            g.setColWidth(2, unitReport || m_reportDef.units == SummaryLayout::Units::All ? s.Rsc3 : s.Rdc3);
            // Comes after the stored widths are set, since setting them later would undo the
            // widening.
            grid::widenColsToText(*m_grid);
            m_lacking->setText(reports::lackingNote(lacking));
            m_lacking->setVisible(lacking > 0);
            // Recorded once the grid is filled, so these two describe the figures on screen even
            // if a later rebuild fails.
            m_shownDap = req.dap;
            m_shownUnit = m_unit;
            built = true;
        },
        [](const vb::VbError &e) {
            // An error jumps past the second sound call in the body, so the handler has to make it
            // too.
            ui::sounds().play(QString());
            return describe(e);
        });
    // The grid keeps what it showed: so do the unit and DAP set above it.
    if (!built)
        showShownSet();
    return built;
}

void frmSummaryReport::setButtons(bool prevOn, bool nextOn)
{
    m_prev->setEnabled(prevOn);
    m_next->setEnabled(nextOn);
}

void frmSummaryReport::cmdTop_Click()
{
    m_unit = 0;
    setButtons(false, true);
    rebuild();
}

// Previous and Next disable themselves only when pressed at their end, so that the last move there stays one
// press away from the other button; each press enables the other one.
void frmSummaryReport::cmdPrev_Click()
{
    // From unit 1 a press moves to unit 0 and leaves Previous enabled; the next press finds unit
    // 0, disables the button and rebuilds the same unit.
    const bool atStart = m_unit <= 0;
    if (!atStart)
        --m_unit;
    m_prev->setEnabled(!atStart);
    rebuild();
    m_next->setEnabled(true);
}

void frmSummaryReport::cmdNxt_Click()
{
    // With three units the last index is 2: a press at 1 moves to 2 with Next still enabled, and a
    // press at 2 disables it.
    const bool atEnd = m_unit >= unitCount() - 1;
    if (!atEnd)
        ++m_unit;
    m_next->setEnabled(!atEnd);
    rebuild();
    m_prev->setEnabled(true);
}

void frmSummaryReport::cmdlast_Click()
{
    // With a single unit this is index 0, the same unit First goes to.
    m_unit = unitCount() - 1;
    setButtons(true, false);
    rebuild();
}

// In an N report the number is checked before anything is rebuilt. Each way out without a valid N
// calls showShownSet, because the box already shows the new choice while the grid still holds the
// old set.
void frmSummaryReport::cmvorn_Click()
{
    // The unit shown stays: a DAP change rebuilds the same unit or aggregate, with the N the box shows.
    if (m_reportDef.nLeading) {
        // An empty box is asked about apart from a wrong number. On OK the 10 is put in as text
        // and takes the same path as a typed number, so 7 causes still cut it to 7.
        if (m_txtN->text().isEmpty()) {
            const int answer = ui::prompter().msgBox(
                QStringLiteral("Enter a valid number for NLeading Cause\nDo you want The Default as 10"),
                ui::vbOKCancel + ui::vbInformation, QStringLiteral("Value foe N Leading cause not set"));
            if (answer != ui::vbOK) {
                showShownSet();
                m_txtN->setFocus();
                return;
            }
            m_txtN->setText(QStringLiteral("10"));
        }
        const int n = reports::parseN(m_txtN->text());
        if (n < 1) {
            ui::prompter().msgBox(QStringLiteral("Enter number greater than or equal to 1"), ui::vbInformation,
                                  QStringLiteral("Restriction"));
            showShownSet();
            m_txtN->setFocus();
            return;
        }
        // Unlike applyN, this leaves the preference as it is.
        m_n = reports::effectiveN(n, causeCount());
        m_txtN->setText(QString::number(m_n));
    }
    rebuild();
}

// Undoes a change that produced no table. If unit 3 is shown and the step to 4 fails, m_unit
// returns to 3, so the next step counts from the unit on screen.
void frmSummaryReport::showShownSet()
{
    const QSignalBlocker block(m_cmvorn);
    m_cmvorn->setCurrentIndex(m_shownDap);
    m_unit = m_shownUnit;
    if (m_reportDef.units == SummaryLayout::Units::One && m_reportDef.labels.isAllocated()
        && m_reportDef.labels(1).isArray())
        m_lblslcRgn->setText(vb::CStr(m_reportDef.labels(1).array().at({m_unit})));
}

// An invalid number is reported and changes nothing: the text stays for correction, and the N, the
// preference and the grid keep their values.
void frmSummaryReport::applyN()
{
    const int n = reports::parseN(m_txtN->text());
    if (n < 1) {
        ui::prompter().msgBox(QStringLiteral("Enter number greater than or equal to 1"), ui::vbInformation,
                              QStringLiteral("Restriction"));
        return;
    }
    m_n = reports::effectiveN(n, causeCount());
    m_txtN->setText(QString::number(m_n));
    // The number as typed is stored here, not the capped one: 20 typed with 12 causes stores 20
    // while the table uses 12.
    m_session.settings->NleadingCauses = Variant(int16_t(n));
    rebuild();
}

// Does not rebuild, so the grid keeps its N until Enter or a DAP change. An invalid text is passed
// over without a message and the earlier preference stands.
void frmSummaryReport::storeN()
{
    const int n = reports::parseN(m_txtN->text());
    if (n >= 1)
        m_session.settings->NleadingCauses = Variant(int16_t(n));
}

void frmSummaryReport::cmdPrint_Click()
{
    // The unit goes into the heading when the step buttons are visible; a report over all units
    // passes an empty text in its place.
    printReportGrid(m_grid->model(), ui::printer(),
                    printoutHeading(windowTitle(), {m_frameNav->isVisible() ? m_lblslcRgn->text() : QString(),
                                                    m_cmvorn->currentText()}));
}

void frmSummaryReport::cmdSaveAs_Click()
{
    // The BPU reports are the only ones stepped through single units unranked.
    const bool unitWindow = m_reportDef.units == SummaryLayout::Units::One && !m_reportDef.ranked;
    // The name offered must be set before saveReportAs is handed the dialog.
    m_dialog.offeredName = ui::fileNameOfTitle(windowTitle());
    reports::saveReportAs(unitWindow ? reports::ReportWindow::Unit : reports::ReportWindow::Aggregate, m_grid->model(),
                          m_dialog, saveDialogFolder(*m_session.settings));
}

// Works on the grid and printer it is given and needs no report window.
bool printReportGrid(const grid::FlexGridModel &grid, ui::Printer &printer, const QString &heading)
{
    return rsltPrintGrid(grid, printer, heading);
}

} // namespace vorn
