// The result grid window: its handlers choose the array, BPU and DAP set and show the tables ResultGridData builds.
#include "results/frmShowRslt.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/NavButton.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "results/ResultWindowParts.h"
#include "util/GridArray.h"
#include "util/PrintArr.h"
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

// Shows one result array at a time as a table of causes, either for a single BPU (Adwbpucollapse)
// or across the BPUs (AdwPag2collapse). Both build a working table, turn it into a grid table and
// pass it to showTable. The DAP boxes and the navigation buttons change iCurDAP or m_iCurBpu and
// draw again through the same two methods. A double-click inserts sequela rows under a cause; it
// relies on m_bPag2View, m_iCurBpu and iCurDAP describing the table on screen, so each drawing
// method sets m_bPag2View and the BPU view also stores its BPU and DAP set.
frmShowRslt::frmShowRslt(ComputeSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Age Specific Disability Weights"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ui::freeScreenArea(*this).size());

    m_grid = new grid::FlexGrid(this);
    grid::FlexGridModel &g = m_grid->model();
    g.setRows(2);
    g.setCols(3);
    m_label2 = new QLabel(QStringLiteral("DAP ID"), this);
    m_cmvorn = new QComboBox(this);
    m_cmPag2 = new QComboBox(this);
    // A DAP set reads as its values in words: the boxes follow the longest entry of each refill.
    m_cmvorn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmPag2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_lblBPU = new QLabel(this);
    m_first = navButton(this, Qt::NoArrow, QStringLiteral("Move First"), QStringLiteral("|<"));
    m_prev = navButton(this, Qt::LeftArrow, QString(), QStringLiteral("<"));
    m_next = navButton(this, Qt::RightArrow, QStringLiteral("Move Next "), QStringLiteral(">"));
    m_last = navButton(this, Qt::NoArrow, QStringLiteral("Move Last"), QStringLiteral(">|"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_savAs = new QPushButton(QStringLiteral("&Save As..."), this);
    m_print = new QPushButton(QStringLiteral("&Print"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(m_label2);
    top->addWidget(m_cmvorn);
    top->addWidget(m_cmPag2);
    top->addSpacing(20);
    top->addWidget(m_lblBPU);
    top->addWidget(m_first);
    top->addWidget(m_prev);
    top->addWidget(m_next);
    top->addWidget(m_last);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_savAs);
    bottom->addWidget(m_print);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // QComboBox emits activated only for a choice the user makes, so code that sets the index has
    // to go through setListIndex to get the table redrawn.
    connect(m_cmvorn, &QComboBox::activated, this, [this] { cmvorn_Click(); });
    connect(m_cmPag2, &QComboBox::activated, this, [this] { cmVORN_PAG2_Click(); });
    connect(m_first, &QToolButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_last, &QToolButton::clicked, this, [this] { cmdLast_Click(); });
    connect(m_next, &QToolButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_prev, &QToolButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    connect(m_savAs, &QPushButton::clicked, this, [this] { cmdSavAs_Click(); });
    connect(m_print, &QPushButton::clicked, this, [this] { print_Click(); });
    connect(&g, &grid::FlexGridModel::dblClick, this, [this] { msflgADW_DblClick(); });
    wireResultGrid(this, m_grid, m_session);
}

frmShowRslt::~frmShowRslt() = default;

void frmShowRslt::cmdSavAs_Click()
{
    m_export.CDlgRslt.offeredName = ui::fileNameOfTitle(windowTitle());
    rsltSaveAs(msflgADW(), m_export, m_session.settings ? saveDialogFolder(*m_session.settings) : QString());
}

void frmShowRslt::print_Click()
{
    // The DAP text joins the heading only while its box is visible; otherwise an empty string is
    // passed, so a leftover choice in a hidden box is not printed.
    rsltPrintGrid(msflgADW(), ui::printer(),
                  printoutHeading(windowTitle(),
                                  {m_lblBPU->text(), m_cmvorn->isVisible() ? m_cmvorn->currentText() : QString()}));
}

void frmShowRslt::bar(bool visible, int max)
{
    // A negative max only shows or hides the bar and leaves its range alone. The maximum is
    // remembered even without a main progress, because barAt limits its values by it.
    if (max >= 0)
        m_barMax = max;
    if (ui::Progress *p = m_session.mainProgress) {
        if (max >= 0) {
            p->setMaximum(max);
            p->setValue(0);
        }
        p->setShown(visible);
    }
}

void frmShowRslt::barAt(int value)
{
    if (ui::Progress *p = m_session.mainProgress)
        p->setValue(std::clamp(value, 0, m_barMax));
}

// Maps the session's result kind to an array and to the measure index to read in it. One array can
// serve two kinds: IYLD and PYLD both return ArrYld, with measure 2 and 3. Null means there is
// nothing to draw, either because the kind is unknown or because the weights or deaths are not an
// array yet; callers must test for it before using measure.
const VArray *frmShowRslt::kindArray(int16_t &measure) const
{
    const ResultArrays &r = *m_session.results;
    switch (*m_session.iRsltKind) {
    case rsltkind::DisabilityWeights:
        measure = 4;
        return m_session.ArrADWIP && m_session.ArrADWIP->isArray() ? &m_session.ArrADWIP->array() : nullptr;
    case rsltkind::Deaths:
        measure = 2;
        return m_session.ArrDBC && m_session.ArrDBC->isArray() ? &m_session.ArrDBC->array() : nullptr;
    case rsltkind::IYLD: measure = 2; return &r.ArrYld;
    case rsltkind::PYLD: measure = 3; return &r.ArrYld;
    case rsltkind::YLL: measure = 2; return &r.ArrYll;
    case rsltkind::IDALY: measure = 2; return &r.ArrDaly;
    case rsltkind::PDALY: measure = 3; return &r.ArrDaly;
    default: return nullptr;
    }
}

// The counterpart of kindArray for the view across BPUs. It goes by AdwOrDbcPag2Cpl, whose
// numbering is separate from the result kinds: 2 and 4 both give ArrYld, with measure 2 and 3.
// Weights and deaths have no case here, so they get null.
const VArray *frmShowRslt::pag2Array(int16_t &measure) const
{
    const ResultArrays &r = *m_session.results;
    switch (AdwOrDbcPag2Cpl) {
    case 1: measure = 2; return &r.ArrYll;
    case 2: measure = 2; return &r.ArrYld;
    case 3: measure = 2; return &r.ArrDaly;
    case 4: measure = 3; return &r.ArrYld;
    case 5: measure = 3; return &r.ArrDaly;
    default: return nullptr;
    }
}

void frmShowRslt::showTable(const Variant &table, const std::array<int32_t, 3> &widths)
{
    grid::FlexGridModel &g = m_grid->model();
    FnArrToGrid(table, g, 1, 1);
    g.setTextMatrix(0, 0, QStringLiteral("Causes"));
    g.setTextMatrix(0, 1, QStringLiteral("Description"));
    // A table with fewer than three columns takes only the widths it has room for.
    for (int c = 0; c < 3 && c < g.cols(); ++c)
        g.setColWidth(c, widths[size_t(c)]);
    // This has to follow the loop above, which would otherwise set the widened columns back to the
    // configured widths.
    fitColumns();
}

void frmShowRslt::fitColumns()
{
    // The configured widths stay wherever they suffice; a heading, name or sum they would cut widens its column.
    grid::widenColsToText(*m_grid);
}

void frmShowRslt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown, so the placing is done for
    // the first one only and a later one does not undo the user's own size and position.
    if (m_placed)
        return;
    m_placed = true;
    fillDocumentArea(this);
}

// Draws the table of one BPU. bpu is an index into VctrBPULst and dap a row of MtxDAP; arr and
// measure normally come from kindArray. Errors are caught here, so callers carry on after a failed
// drawing.
void frmShowRslt::Adwbpucollapse(const VArray &arr, int16_t bpu, int16_t measure, int32_t dap)
{
    ui::guardHandler(
        [&] {
            const int16_t kind = *m_session.iRsltKind;
            const ResultKindView view = resultKindView(kind, *m_session.settings, *m_session.study, *m_session.results);
            m_cmvorn->setVisible(view.showDap);
            m_label2->setVisible(view.showDap);
            const VArray cob = arrayOf(m_session.study->MtxCobCd);
            // The upper bound is zero-based, so 4 means five causes; an unallocated list counts as
            // none.
            const int causes = cob.isAllocated() ? cob.ubound(1) + 1 : 0;
            bar(true, causes);
            // The view works from what it shows: navigation and sequela rows then follow this BPU and DAP set.
            m_iCurBpu = bpu;
            iCurDAP = dap;
            m_bPag2View = false;
            // Names are read afresh for each table: a cause renamed while the window is open shows its new name.
            NameLookup names(&m_session.studyDb->dbMain);
            const Variant working = bpuWorkingTable(arr, bpu, measure, dap, view, cob, names,
                                                    [this](int p) { barAt(p); });
            barAt(std::max(causes - 3, 0));
            ui::PrompterNotices shown;
            showTable(resultGridTable(working, view.decimals, &shown), view.widths);
            m_lblBPU->setText(vb::CStr(arrayOf(m_session.study->VctrBPULst).at({bpu})));
            showResultWindow(this);
            bar(false);
        },
        [this](const vb::VbError &e) {
            // An error skips the bar(false) at the end of the drawing, so the bar has to be hidden
            // here as well.
            bar(false);
            return ui::Notice{vb::errorDescription(e), ui::Severity::Plain, {}};
        });
}

// Draws the table across the BPUs for the DAP set in iCurDAP, which is not a parameter: it has to
// be set before the call, as cmVORN_PAG2_Click does.
void frmShowRslt::AdwPag2collapse(const VArray &arr, int16_t measure, int16_t family)
{
    ui::guardHandler(
        [&] {
            m_cmvorn->hide();
            m_cmPag2->show();
            m_bPag2View = true;
            ui::sounds().play(m_session.settings->sLBussy);
            // Array, measure and family are kept so that a new DAP choice can draw again without
            // the original caller. On such a redraw arr refers to m_vPag2Rslt itself.
            m_vPag2Rslt = arr;
            m_iPag2Measure = measure;
            m_iPag2Kind = family;
            const VArray labels = pag2Labels(family, *m_session.study, *m_session.results);
            const VArray cob = arrayOf(m_session.study->MtxCobCd);
            const VArray bpus = arrayOf(m_session.study->VctrBPULst);
            // One step for each cause in each BPU, plus 10: 3 BPUs and 20 causes give 70. If
            // either list is unallocated the product is 0 and the maximum is 10, so the range is
            // never empty.
            const int max = (bpus.isAllocated() ? bpus.ubound(1) + 1 : 0) * (cob.isAllocated() ? cob.ubound(1) + 1 : 0)
                            + 10;
            bar(true, max);
            NameLookup names(&m_session.studyDb->dbMain);
            const Variant working = pag2WorkingTable(arr, measure, iCurDAP, labels, cob, names,
                                                     [this](int p) { barAt(p); });
            const Variant &decimals = m_session.settings->RsltDecPlcs;
            ui::PrompterNotices shown;
            showTable(resultGridTable(working, decimals, &shown),
                      {m_session.settings->Rdc1, m_session.settings->Rdc2, m_session.settings->Rdc3});
            showResultWindow(this);
            barAt(max);
            bar(false);
            ui::sounds().play(QString());
        },
        [this](const vb::VbError &e) {
            // The busy sound and the bar were both started before the failure, and the lines that
            // end them were skipped.
            bar(false);
            ui::sounds().play(QString());
            return ui::Notice{vb::errorDescription(e), ui::Severity::Plain, {}};
        });
}

// Items are added in the row order of MtxDAP, so a box position can be used directly as iCurDAP;
// sorting or filtering the list would break that. Without DAP sets the box ends up empty.
void frmShowRslt::fillDapList(QComboBox *box)
{
    // Clearing and adding items moves the current index; blocked signals keep listeners from
    // reacting to a half-filled list.
    const QSignalBlocker block(box);
    box->clear();
    const VArray dap = arrayOf(m_session.study->MtxDAP);
    if (dap.isAllocated())
        for (int i = 0; i <= dap.ubound(1); ++i)
            box->addItem(GetDap(dap, i));
}

void frmShowRslt::setListIndex(QComboBox *box, int index)
{
    {
        // The index is set silently and the handler then called directly, so the table is drawn
        // exactly once. The inner scope lifts the block before the handler runs.
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
    if (box == m_cmvorn)
        cmvorn_Click();
    else if (box == m_cmPag2)
        cmVORN_PAG2_Click();
}

void frmShowRslt::cmvorn_Click()
{
    ui::guardHandler(
        [this] {
            iCurDAP = m_cmvorn->currentIndex();
            int16_t measure = 0;
            // A kind without an array leaves the old table on screen, although iCurDAP has already
            // changed.
            if (const VArray *arr = kindArray(measure))
                Adwbpucollapse(*arr, m_iCurBpu, measure, iCurDAP);
        },
        ui::plainError());
}

void frmShowRslt::cmVORN_PAG2_Click()
{
    ui::guardHandler(
        [this] {
            iCurDAP = m_cmPag2->currentIndex();
            AdwPag2collapse(m_vPag2Rslt, m_iPag2Measure, m_iPag2Kind);
        },
        ui::plainError());
}

// Redraws the BPU view at the given index, keeping kind and DAP set. The button handlers work out
// the index and set the enabled state of the buttons before calling it.
void frmShowRslt::navigate(int16_t index)
{
    m_iCurBpu = index;
    int16_t measure = 0;
    const VArray *arr = kindArray(measure);
    if (!arr)
        return;
    const int16_t kind = *m_session.iRsltKind;
    // Weights and deaths are drawn with DAP row 0 whatever was chosen before, and Adwbpucollapse
    // then stores that 0 in iCurDAP.
    const int32_t dap = kind == rsltkind::DisabilityWeights || kind == rsltkind::Deaths ? 0 : iCurDAP;
    Adwbpucollapse(*arr, index, measure, dap);
}

void frmShowRslt::cmdFirst_Click()
{
    ui::guardHandler(
        [this] {
            m_prev->setEnabled(false);
            m_next->setEnabled(true);
            navigate(int16_t(arrayOf(m_session.study->VctrBPULst).lbound(1)));
        },
        ui::plainError());
}

void frmShowRslt::cmdLast_Click()
{
    ui::guardHandler(
        [this] {
            m_prev->setEnabled(true);
            m_next->setEnabled(false);
            navigate(int16_t(arrayOf(m_session.study->VctrBPULst).ubound(1)));
        },
        ui::plainError());
}

void frmShowRslt::cmdNext_Click()
{
    ui::guardHandler(
        [this] {
            const int16_t upper = int16_t(arrayOf(m_session.study->VctrBPULst).ubound(1));
            m_prev->setEnabled(true);
            if (m_iCurBpu >= upper)
                m_next->setEnabled(false);
            // The index stops at the last BPU: with upper 4, a press at 3 moves to 4, while a
            // press at 4 draws 4 again and disables the button.
            navigate(m_iCurBpu >= upper ? m_iCurBpu : int16_t(m_iCurBpu + 1));
        },
        ui::plainError());
}

void frmShowRslt::cmdPrev_Click()
{
    ui::guardHandler(
        [this] {
            m_next->setEnabled(true);
            if (m_iCurBpu <= 0)
                m_prev->setEnabled(false);
            // The mirror of cmdNext_Click: index 1 moves to 0, and a press at 0 stays there and
            // disables the button.
            navigate(m_iCurBpu <= 0 ? m_iCurBpu : int16_t(m_iCurBpu - 1));
        },
        ui::plainError());
}

void frmShowRslt::msflgADW_DblClick()
{
    // The flag belongs to the session, not to this window; while it is false a double-click does
    // nothing.
    if (!*m_session.SqlaDblClk)
        return;
    ui::guardHandler(
        [this] {
            const SequelaClick click = sequelaClick(m_grid->model(), m_grid->model().mouseCol());
            if (click.open) {
                // The two views read different arrays, so the sequela rows must come from the one
                // the table on screen was built for.
                if (m_bPag2View)
                    InsSqlaPag2();
                else
                    InsSqla();
            }
        },
        [](const vb::VbError &e) {
            return ui::Notice{QStringLiteral(" The error can be ") + vb::errorDescription(e)};
        });
}

namespace {

// The sequela tables catch their own errors: "The error can be " and the description, then no table.
Variant guardedTable(const std::function<Variant()> &build)
{
    // Assigned only when build() returns. After an error it stays a default Variant, the same
    // value the callers use when there is no array.
    Variant table;
    ui::guardHandler(
        [&] { table = build(); },
        [](const vb::VbError &e) {
            return ui::Notice{QStringLiteral("The error can be ") + vb::errorDescription(e), ui::Severity::Plain, {}};
        });
    return table;
}

void noSequela()
{
    ui::prompter().msgBox(QStringLiteral("There is no Sqla Existing for this Cobcode"), ui::vbOKOnly);
}

} // namespace

void frmShowRslt::InsSqla()
{
    grid::FlexGridModel &g = m_grid->model();
    // The cause is found by the code in column 0 of the current row, looked up among the DALY
    // labels. A row whose text is no known cause gives -1 and is left without a message.
    const int ci = getCobIndex(Variant(g.textMatrix(g.row(), 0)), m_session.results->VctrDalyLbls, 3);
    if (ci == -1)
        return;
    int16_t measure = 0;
    const VArray *arr = kindArray(measure);
    // NameLookup is created inside the guarded function, so an error from it is reported like one
    // from building the table.
    const Variant table = arr ? guardedTable([&] {
        NameLookup names(&m_session.studyDb->dbMain);
        return AdwbpucollapseSqla(*arr, m_iCurBpu, measure, ci, iCrntYear, iCurDAP, names);
    })
                              : Variant();
    ui::PrompterNotices shown;
    // Inserted rows can hold longer texts than the table had, so the columns are fitted again.
    if (insertSequelaRows(g, table, m_session.settings->RsltDecPlcs, &shown))
        fitColumns();
    else
        noSequela();
}

void frmShowRslt::InsSqlaPag2()
{
    grid::FlexGridModel &g = m_grid->model();
    const int ci = getCobIndex(Variant(g.textMatrix(g.row(), 0)), m_session.results->VctrDalyLbls, 3);
    if (ci == -1)
        return;
    int16_t measure = 0;
    const VArray *arr = pag2Array(measure);
    const VArray bpus = arrayOf(m_session.study->VctrBPULst);
    const VArray cob = arrayOf(m_session.study->MtxCobCd);
    const int nBpus = bpus.isAllocated() ? bpus.ubound(1) + 1 : 0;
    const Variant table = arr ? guardedTable([&] {
        bar(true, (cob.isAllocated() ? cob.ubound(1) + 1 : 0) * nBpus);
        NameLookup names(&m_session.studyDb->dbMain);
        const Variant t = AdwbpucollapseSqlaPag2(*arr, measure, ci, iCrntYear, iCurDAP, nBpus, names,
                                                 [this](int p) { barAt(p); });
        bar(false);
        return t;
    })
                              : Variant();
    // Repeated outside the guarded function because an error there jumps over the inner bar(false)
    // and would leave the bar showing.
    bar(false);
    ui::PrompterNotices shown;
    if (insertSequelaRows(g, table, m_session.settings->RsltDecPlcs, &shown))
        fitColumns();
    else
        noSequela();
}

void frmShowRslt::closeEvent(QCloseEvent *event)
{
    // The session outlives this window, which is deleted on closing, so its double-click flag has
    // to be switched off here or it would stay set for whatever uses the session next.
    m_iCurBpu = 0;
    m_bPag2View = false;
    *m_session.SqlaDblClk = false;
    event->accept();
}

} // namespace vorn
