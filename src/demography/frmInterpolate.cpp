/*
 * Runs the interpolation window, which turns five-year figures in the source grid and a list of
 * output ages into regrouped results in a third grid. The source gets its age groups from a typed
 * upper limit or an import; CmdBuiltSngyr_Click checks both grids, hands their texts to
 * interpolate() and shows the answer. keepResultCopy takes the result grid into ArrDestData, which
 * CmdSv_Click writes, so a build must come before a save. IopnAgintvl carries the open-interval
 * flag to the popup menu, and m_checking holds back the output grid's order check while code moves
 * its current cell.
 */
#include "demography/frmInterpolate.h"
#include "setup/EntryRule.h"
#include "platform/ui/Notice.h"
#include "platform/formats/FileKinds.h"
#include "demography/InterpolatorFiles.h"
#include "demography/IntpltrChart.h"
#include "util/SaveTable.h"
#include "util/ExportArr.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include "util/GridClipboard.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorn {

using namespace demog;
using vb::Variant;
using vb::VArray;

namespace {

// The two lists run in step: each button is created into the member its pointer names and takes
// the next caption, so there must be a caption for each button. Radio buttons under one parent
// exclude each other, which makes each frame a choice of its own.
QGroupBox *optionFrame(QWidget *parent, std::initializer_list<QRadioButton **> buttons,
                       std::initializer_list<const char *> captions)
{
    auto *frame = new QGroupBox(parent);
    auto *l = new QVBoxLayout(frame);
    auto caption = captions.begin();
    for (QRadioButton **b : buttons) {
        *b = new QRadioButton(QString::fromLatin1(*caption++), frame);
        l->addWidget(*b);
    }
    return frame;
}

// A sheet of two rows, the first fixed, with cols columns of which fixedCols are fixed.
grid::FlexGrid *sheet(QWidget *parent, const char *name, int cols, int fixedCols)
{
    grid::FlexGrid *g = namedGrid(name, parent);
    grid::FlexGridModel &m = g->model();
    m.setRows(2);
    m.setCols(cols);
    m.setFixedRows(1);
    m.setFixedCols(fixedCols);
    return g;
}

// The source grid's columns: the age groups, then the figures of the series chosen. A new column is one row.
grid::GridColumns sourceColumns(Series series)
{
    grid::GridColumns columns{{QStringLiteral("Age Groups"), 1100}};
    // Both passes this test and the next, which gives three columns; the other series give two.
    // CmdBuiltSngyr_Click tells from three columns that deaths stand beside the population.
    if (series != Series::Deaths)
        columns.push_back({QStringLiteral("Population"), 1500, entryRule(Quantity::Population)});
    if (series != Series::Population)
        columns.push_back({QStringLiteral("Deaths"), 1500, entryRule(Quantity::Deaths)});
    return columns;
}

// The results: the ages asked for, then the series' figures under the source's headings; once figures are shown,
// the first series' column is wider for them.
grid::GridColumns destColumns(Series series, bool withFigures = false)
{
    grid::GridColumns columns{{QStringLiteral("Agex"), 1000}};
    const grid::GridColumns source = sourceColumns(series);
    // Starts at 1 because the source's own age column is replaced by Agex above.
    for (size_t c = 1; c < source.size(); ++c)
        columns.push_back({source[c].heading, withFigures && c == 1 ? 1800 : 1400});
    return columns;
}

// The output ages typed.
grid::GridColumns outputColumns()
{
    return {{QStringLiteral("Output Age groups"), 1800, entryRule(Quantity::Age)}};
}

} // namespace

// Builds the controls first, then the layouts, then the signals. The source grid starts with its
// heading and one empty row, and the empty age in that row keeps it closed for typing until a
// limit is entered or figures are imported.
frmInterpolate::frmInterpolate(DemographyEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmInterpolate"));
    // Esc closes the window from any control, except in an open edit, which it takes back.
    ui::KeyPreview::closeOnEscape(this);
    setWindowTitle(QStringLiteral("Interpolation"));
    auto *label1 = new QLabel(
        QStringLiteral(
            "This  tool  lets  you  interpolate  either  population  (or)  deaths  data  available  in  five  "
            "year  age  groups  to  single  year  age  group  using  an  osculatory  method  and  sprague's  "
            "coefficients . You  can  then  recover  the  results  according  to  output  age  groups  to  be "
            " defined  by  you."),
        this);
    label1->setWordWrap(true);
    label1->setToolTip(QStringLiteral("Sprague's multipliers: T. B. Sprague, Explanation of a new formula for "
                                      "interpolation, Journal of the Institute of Actuaries 22 (1880), 270-285."));

    m_source = sheet(this, "flexSource", 2, 1);
    m_output = sheet(this, "FlexOPAgGrps", 1, 0);
    m_dest = sheet(this, "FlexDest", 3, 0);
    grid::layOutColumns(flexSource(), sourceColumns(Series::Population));
    grid::layOutColumns(FlexOPAgGrps(), outputColumns());
    // The results take their headings once there are results.
    const grid::GridColumns dest = destColumns(Series::Both);
    for (int c = 0; c < int(dest.size()); ++c)
        FlexDest().setColWidth(c, dest[size_t(c)].width);
    m_editor = new GridEditor(this);
    // One editor serves both grids, so eventFilter has a single edit box to compare the focus
    // with.
    m_editor->attach(*m_source);
    m_editor->attach(*m_output);

    auto *frame2 = optionFrame(this, {&m_ten, &m_five}, {" Ten Year Age groups", "Five Year Age groups"});
    auto *frame1 = optionFrame(this, {&m_pop, &m_dths, &m_both}, {"Population", "Deaths", "Both"});
    auto *frame7 = optionFrame(this, {&m_exact, &m_interval}, {"Exact Age", "Age Intervals"});
    // The defaults are set before toggled is connected, so they run no handler. For the first
    // display the column layout above and the direct calls of setOutputCaption() and
    // declareSource() below do that work.
    m_five->setChecked(true);
    m_pop->setChecked(true);
    m_interval->setChecked(true);

    auto *upper = new QPushButton(QStringLiteral("Enter upper Age Limit"), this);
    auto *build = new QPushButton(QStringLiteral("Build Single Year"), this);
    auto *import = new QPushButton(QStringLiteral("Import Data"), this);
    auto *save = new QPushButton(QStringLiteral("Sav&e As"), this);
    auto *clear = new QPushButton(QStringLiteral(" Clear All"), this);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);

    auto *inputs = new QVBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Inputs"), this));
    inputs->addWidget(m_source, 1);
    m_label3 = new QLabel(this);
    auto *outputs = new QVBoxLayout;
    outputs->addWidget(m_label3);
    outputs->addWidget(m_output, 1);
    auto *results = new QVBoxLayout;
    results->addWidget(new QLabel(QStringLiteral("Results"), this));
    results->addWidget(m_dest, 1);
    auto *grids = new QHBoxLayout;
    grids->addLayout(inputs, 3);
    grids->addLayout(outputs, 2);
    grids->addLayout(results, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(frame2);
    options->addWidget(frame1);
    options->addWidget(frame7);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {upper, build, import, save, clear, close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addLayout(options);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(880, 560);
    setOutputCaption();

    connect(upper, &QPushButton::clicked, this, [this] { Cmdupplmt_Click(); });
    connect(build, &QPushButton::clicked, this, [this] { CmdBuiltSngyr_Click(); });
    connect(import, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { CmdSv_Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { CmdClr_Click(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // toggled comes from the button switched off as well as from the one switched on; acting on
    // the latter alone runs the handler once for each change.
    for (QRadioButton *b : {m_pop, m_dths, m_both})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                setSeriesColumns();
        });
    for (QRadioButton *b : {m_exact, m_interval})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                setOutputCaption();
        });

    // Typing: figures into the source grid once its age groups exist, ages into the output grid; Delete removes
    // an output row (asking first where it holds an age). The output age is judged once it is entered: a box raised between two typed digits would take the
    // next key.
    declareSource();
    grid::GridContract ages = grid::GridContract::editable(entryRule(Quantity::Age), true);
    ages.deleteRemovesRows = true;
    m_output->declare(grid::declareColumns(ages, outputColumns()));
    connect(m_output, &grid::FlexGrid::editOpened, this, [this] {
        grid::FlexGridModel &src = flexSource();
        // Only an empty last source row goes; rows holding figures are never touched from here.
        if (src.rows() > 2 && src.textMatrix(src.rows() - 1, 0).isEmpty()
            && src.textMatrix(src.rows() - 1, 1).isEmpty())
            src.setRows(src.rows() - 1);
    });
    connect(m_output, &grid::FlexGrid::cellEntered, this, [this](int row, int) { refuseAboveLimit(row); });
    m_output->installEventFilter(this);
    m_source->installEventFilter(this);
    m_pop->installEventFilter(this);
    connect(&flexSource(), &grid::FlexGridModel::dblClick, this, [this] { flexSource_DblClick(); });
    // Code that moves the current cell or removes a row can leave a cell as well; m_checking keeps
    // the order check from judging the list in the middle of such a step.
    connect(&FlexOPAgGrps(), &grid::FlexGridModel::leaveCell, this, [this] {
        if (!m_checking)
            FlexOPAgGrps_LeaveCell();
    });
    connect(&flexSource(), &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button != grid::flex::RightButton)
            return;
        // Fewer than three rows means the heading and one group at most, so the right button asks
        // for the upper age limit instead of opening the menu.
        if (flexSource().rows() < 3)
            Cmdupplmt_Click();
        else if (mnupopup *menus = popupMenus())
            menus->doPop(*m_source);
    });
    connect(&FlexOPAgGrps(), &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button != grid::flex::RightButton)
            return;
        if (mnupopup *menus = popupMenus()) {
            // The callable stays in the menu object after this click. QPointer turns null when the
            // window is destroyed, so a later call answers 0 instead of reading a window that is
            // gone.
            QPointer<frmInterpolate> self(this);
            menus->interpolatorOpenInterval = [self] { return self ? int(self->IopnAgintvl) : 0; };
            // The limit is read from the last source row at the moment of the click, so the menu
            // follows the age groups as they stand then.
            const grid::FlexGridModel &s = flexSource();
            menus->doIntpltrAgeGrps(*m_output, int16_t(button), int16_t(upperAgeLimit(s.textMatrix(s.rows() - 1, 0))),
                                    0);
        }
    });
    popUpOnRightButton(this, m_dest);
    // Figures typed are the person's work until the results are saved: closing before asks.
    ui::watchTypedWork(this);
}

grid::FlexGridModel &frmInterpolate::flexSource()
{
    return m_source->model();
}

grid::FlexGridModel &frmInterpolate::FlexOPAgGrps()
{
    return m_output->model();
}

grid::FlexGridModel &frmInterpolate::FlexDest()
{
    return m_dest->model();
}

Series frmInterpolate::series() const
{
    return m_both->isChecked() ? Series::Both : m_dths->isChecked() ? Series::Deaths : Series::Population;
}

void frmInterpolate::declareSource()
{
    // The age groups come from the upper age limit: Delete empties figures, it takes no group away.
    grid::GridContract figures = grid::GridContract::editable(entryRule(Quantity::Population));
    // An empty text means that typing is allowed. Row 1 is read when the lambda is called, so the
    // grid opens as soon as agegrps() has labelled that row, without a new declaration.
    figures.closed = [this]() -> QString {
        return flexSource().textMatrix(1, 0).isEmpty() ? QStringLiteral("Pls. enter the upper age limit") : QString();
    };
    // The entry rules follow the series: column 1 takes the population's rule or the deaths' rule,
    // so a change of series has to declare the grid again.
    m_source->declare(grid::declareColumns(figures, sourceColumns(series())));
}

// Writes the headings and leaves the widths alone. The smaller of the two counts bounds the loop,
// because an import sets the grid's columns by what was read and not by the option chosen.
void frmInterpolate::Setnames()
{
    grid::FlexGridModel &g = flexSource();
    const grid::GridColumns columns = sourceColumns(series());
    for (int c = 0; c < std::min(g.cols(), int(columns.size())); ++c)
        g.setTextMatrix(0, c, columns[size_t(c)].heading);
}

// The column count goes first, then headings and widths, then the entry rules, all from the same
// sourceColumns(), so what column 1 is called and what it accepts change together.
void frmInterpolate::setSeriesColumns()
{
    grid::FlexGridModel &g = flexSource();
    const grid::GridColumns columns = sourceColumns(series());
    g.setCols(int(columns.size()));
    grid::layOutColumns(g, columns);
    declareSource();
}

// The label and the column heading take the same text. Only the wording changes here; the choice
// itself is read from m_exact when the build runs.
void frmInterpolate::setOutputCaption()
{
    const QString caption = m_exact->isChecked() ? QStringLiteral("Output-Exact Age")
                                                 : QStringLiteral("Output-Age Interval");
    m_label3->setText(caption);
    grid::layOutColumns(FlexOPAgGrps(), {{caption}});
}

// An upper of 80 makes 80 / 5 + 1 = 17 groups in 18 rows, labelled 0 to 80. The division drops a
// remainder, so callers pass a multiple of 5, or 0 after an import: 17 imported figures in 18 rows
// also get the labels 0 to 80.
void frmInterpolate::agegrps(int16_t upper)
{
    grid::FlexGridModel &g = flexSource();
    if (upper < 0)
        throw vb::VbError(vb::err::InvalidCall, QStringLiteral("The upper age limit cannot be below 0."));
    // upper 0 on a filled grid (after an import) labels every row.
    const int groups = upper == 0 && g.rows() > 2 ? g.rows() - 1 : upper / 5 + 1;
    g.setRows(groups + 1);
    for (int r = 1; r <= groups; ++r)
        g.setTextMatrix(r, 0, QString::number(5 * (r - 1)));
}

// Both refusals return before anything is cleared, so an answer that is no number or no multiple
// of 5 leaves the grids as they were.
void frmInterpolate::Cmdupplmt_Click()
{
    ui::guardHandler(
        [this] {
            const QString answer = ui::prompter().inputBox(QStringLiteral("Enter the Upper Age limit"));
            if (!vb::IsNumeric(Variant(answer))) {
                ui::prompter().msgBox(
                    QStringLiteral("Please enter valid data: the upper age limit is a whole number of years that 5 "
                                   "divides, such as 80."),
                    ui::vbExclamation);
                return;
            }
            const int16_t u = vb::CInt(Variant(answer));
            if (u % 5 != 0) {
                ui::prompter().msgBox(QStringLiteral("The upper age limit should be divisible by 5"),
                                      ui::vbInformation);
                return;
            }
            // Clearing first brings the source grid back to two rows. An answer of 0 then makes
            // the single group 0; on a grid still filled, agegrps(0) would label the old rows
            // instead.
            CmdClr_Click();
            agegrps(u);
        },
        ui::plainError());
}

void frmInterpolate::CmdClr_Click()
{
    grid::FlexGridModel &s = flexSource();
    s.clear();
    s.setRows(2);
    FlexDest().clear();
    FlexDest().setRows(2);
    FlexOPAgGrps().clear();
    grid::layOutColumns(FlexOPAgGrps(), {{QStringLiteral("Output Age Groups")}});
    FlexOPAgGrps().setRows(2);
    // CmdSv_Click writes this copy and not the grid, so it has to go together with the results it
    // was taken from.
    ArrDestData = Variant();
    Setnames();
    ui::holdTypedWork(this, false); // the person cleared the figures
}

// Switches the last source group between closed and open: 80 becomes 80-w, and a second double
// click makes it 80 again, with IopnAgintvl following as 1 and 0. The last labelled row is the one
// changed, whichever row was clicked.
void frmInterpolate::flexSource_DblClick()
{
    grid::FlexGridModel &g = flexSource();
    // One empty row at the end is stepped over; if the row above it has no label either, nothing
    // changes.
    int r = g.rows() - 1;
    if (r > 1 && g.textMatrix(r, 0).isEmpty())
        --r;
    if (r < 1 || g.textMatrix(r, 0).isEmpty())
        return;
    const QString label = g.textMatrix(r, 0).trimmed();
    if (!label.endsWith(QLatin1String("-w"))) {
        g.setTextMatrix(r, 0, label + QStringLiteral("-w"));
        IopnAgintvl = 1;
    } else {
        g.setTextMatrix(r, 0, label.left(label.size() - 2));
        IopnAgintvl = 0;
    }
    // The output ages and results were made for the other kind of last group.
    FlexOPAgGrps().clear();
    FlexOPAgGrps().setRows(2);
    grid::layOutColumns(FlexOPAgGrps(), {{QStringLiteral("OutPut AgeIntervals")}});
    FlexDest().clear();
    FlexDest().setRows(2);
    g.setRow(r);
    g.setCol(1);
}

// Compares the age in the current row with the one above it. Equal counts as wrong, so 10 under 10
// is erased just as 5 under 10 is. Row 1 has only the heading above it and is not judged, nor is
// an empty cell. The row below is not looked at.
void frmInterpolate::FlexOPAgGrps_LeaveCell()
{
    grid::FlexGridModel &o = FlexOPAgGrps();
    const int r = o.row();
    if (r <= 1 || o.textMatrix(r, 0).trimmed().isEmpty())
        return;
    if (vb::Val(o.textMatrix(r - 1, 0)) >= vb::Val(o.textMatrix(r, 0))) {
        o.setTextMatrix(r, 0, QString());
        ui::prompter().msgBox(
            QStringLiteral("The entered  age group may be either repetative [or] may be less than the "
                           "Previous age group"),
            ui::vbExclamation);
        m_output->setFocus();
    }
}

// Returns true when it has taken the age out and told the user. The limit itself is allowed: with
// a limit of 80, 80 stays and 81 goes. Without source age groups there is no limit to hold an age
// against, and text that is not a number is passed over.
bool frmInterpolate::refuseAboveLimit(int row)
{
    const grid::FlexGridModel &s = flexSource();
    grid::FlexGridModel &o = FlexOPAgGrps();
    if (s.textMatrix(1, 0).trimmed().isEmpty() || row < 1 || row >= o.rows())
        return false;
    double age = 0;
    if (!vb::parseNumber(o.textMatrix(row, 0).trimmed(), age) || age <= upperAgeLimit(s.textMatrix(s.rows() - 1, 0)))
        return false;
    // Removing the row can move the current cell, so the order check is held back meanwhile. A
    // heading and one row have to remain, so a sole age is emptied and its row kept. This is done
    // before the message opens, so a check started by the change of focus does not meet the same
    // age again.
    m_checking = true;
    if (o.rows() > 2)
        o.removeItem(row);
    else
        o.setTextMatrix(row, 0, QString());
    m_checking = false;
    ui::prompter().msgBox(QStringLiteral("Your Output Age group should be within your upper age limit"));
    pointAtOutputRow(o.rows() - 1);
    return true;
}

// Tidies the typed list when the user leaves the grid. The limit comes first and ends the routine
// if it refuses, as the message has then been shown and the focus put back. With 0, 5, 10 and an
// empty fourth row, the empty row goes, the current row moves from 4 to 3, and the order check
// compares 10 with 5.
void frmInterpolate::FlexOPAgGrps_LostFocus()
{
    grid::FlexGridModel &o = FlexOPAgGrps();
    if (refuseAboveLimit(o.row()))
        return;
    // Enter after the last age leaves an empty row: it goes, so that the list ends with the last age typed.
    m_checking = true;
    while (o.rows() > 2 && o.textMatrix(o.rows() - 1, 0).trimmed().isEmpty())
        o.setRows(o.rows() - 1);
    if (o.row() >= o.rows())
        o.setRow(o.rows() - 1);
    m_checking = false;
    FlexOPAgGrps_LeaveCell();
}

// Watches the focus of the source grid, the output grid and the Population button. Events are
// passed on after the extra work, so the controls still act on them themselves.
bool frmInterpolate::eventFilter(QObject *watched, QEvent *event)
{
    // The headers are written again whenever their control gets the focus, so a pasted block cannot leave them.
    if (event->type() == QEvent::FocusIn) {
        const grid::GridColumns population = sourceColumns(Series::Population);
        // The age groups' heading when the grid takes the focus; the population's too when its option does.
        if (watched == m_source || watched == m_pop)
            for (size_t c = 0; c < (watched == m_pop ? population.size() : 1) && int(c) < flexSource().cols(); ++c)
                flexSource().setTextMatrix(0, int(c), population[c].heading);
    }
    if (watched == m_output && event->type() == QEvent::FocusOut) {
        // The user leaving the grid, not its own edit box, a pop-up menu or a message box taking the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening an edit moves the focus off the grid while the user is still working in it,
        // hence the comparison with the edit box. isVisible() keeps the check, and the message it
        // may show, from running once the window is hidden.
        const QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next != m_editor->box()
            && isVisible())
            ui::guardHandler([this] { FlexOPAgGrps_LostFocus(); }, ui::plainError());
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the current cell without the order check, which would otherwise judge the row being left,
// and only then gives the grid the focus. The row has to exist.
void frmInterpolate::pointAtOutputRow(int row)
{
    m_checking = true;
    FlexOPAgGrps().setRow(row);
    FlexOPAgGrps().setCol(0);
    m_checking = false;
    m_output->setFocus();
}

// Copies the result grid cell by cell as text, with the headings in row 0, so a save rests on what
// was shown. It has to run after the grid is filled and its headings are written, since later
// changes to the grid do not reach the copy.
void frmInterpolate::keepResultCopy()
{
    const grid::FlexGridModel &d = FlexDest();
    VArray all = VArray::make2D(d.rows(), d.cols());
    for (int r = 0; r < d.rows(); ++r)
        for (int c = 0; c < d.cols(); ++c)
            all(r, c) = Variant(d.textMatrix(r, c));
    ui::PrompterNotices shown;
    ArrDestData = FnRmvBlanks(Variant(all), 2, &shown);
}

// The first tests come in a fixed order: an output age above the limit, the ten-year option,
// missing source age groups, then other faults in the output ages. An empty source grid is thus
// reported before such other faults. Each of these four returns before the result grid or
// ArrDestData is touched.
void frmInterpolate::CmdBuiltSngyr_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &s = flexSource();
            grid::FlexGridModel &o = FlexOPAgGrps();
            QStringList ages;
            for (int r = 1; r < o.rows(); ++r)
                ages << o.textMatrix(r, 0);
            // The empty row that Enter after the last age leaves is no age.
            while (ages.size() > 1 && ages.last().trimmed().isEmpty())
                ages.removeLast();
            // The output ages are checked as a whole first; the list is the user's and is never edited here.
            const OutputAgeCheck check = checkOutputAges(ages, upperAgeLimit(s.textMatrix(s.rows() - 1, 0)));
            if (check.aboveLimit) {
                ui::prompter().msgBox(check.message, ui::vbExclamation, QStringLiteral("VORN"));
                pointAtOutputRow(check.row);
                return;
            }
            if (m_ten->isChecked()) {
                ui::prompter().msgBox(QStringLiteral("Yet to be developed"));
                return;
            }
            // Row 0 is included, so an age column without its heading counts as no data, just like
            // a group without its label.
            for (int r = 0; r < s.rows(); ++r)
                if (s.textMatrix(r, 0).isEmpty()) {
                    ui::prompter().msgBox(QStringLiteral("No Input data available"));
                    return;
                }
            if (!check.ok()) {
                ui::prompter().msgBox(check.message, ui::vbExclamation);
                pointAtOutputRow(check.row);
                return;
            }
            // Taken from the grid and not from the option buttons, since an import sets the
            // columns by what was read.
            const bool both = s.cols() == 3;
            const QString h1 = s.textMatrix(0, 1).trimmed().toUpper();
            if (h1.isEmpty()) {
                Setnames();
                ui::prompter().msgBox(noDataMessage());
                keepResultCopy();
                return;
            }
            InterpolationInput in;
            // The lists are filled row by row, so the same index means the same age group in each.
            // population takes column 1 whatever the series: with Deaths chosen it carries the
            // deaths. The deaths list is filled from the third column, when both series are there.
            for (int r = 1; r < s.rows(); ++r) {
                in.labels << s.textMatrix(r, 0);
                in.population << s.textMatrix(r, 1);
                if (both)
                    in.deaths << s.textMatrix(r, 2);
            }
            in.both = both;
            in.outputAges = ages;
            in.exactAge = m_exact->isChecked();
            in.decimals = singleYearDecimals(m_env.settings->LfTbDecPlcs);
            SpragueCoefficients panels;
            ui::PrompterNotices notices;
            // The loader is given the notices for what it has to tell. Without loaded coefficients
            // the build ends here, with the earlier results still in place.
            if (LoadSpragueCoefficients(setupFilePath(*m_env.settings), panels, &notices) != PanelLoad::Loaded)
                return;
            const InterpolationResult r = interpolate(in, panels);
            // Taken over whatever the status, replacing the value a double click has set; the
            // output grid's menu reads it through interpolatorOpenInterval.
            IopnAgintvl = r.openFlag;
            grid::FlexGridModel &d = FlexDest();
            // Asks the grid for its column count when it runs, so after a fill it covers the
            // columns of the new results and no more.
            auto headers = [&] {
                const grid::GridColumns dest = destColumns(series());
                for (int c = 0; c < std::min(d.cols(), int(dest.size())); ++c)
                    d.setTextMatrix(0, c, dest[size_t(c)].heading);
            };
            // The cases that break go on to keepResultCopy(), so ArrDestData is taken from the
            // grid as it then stands, even without new figures. SuddenChange returns instead and
            // leaves the earlier copy in place.
            switch (r.status) {
            case InterpolationResult::Status::NoData: ui::prompter().msgBox(r.message); break;
            case InterpolationResult::Status::TooFewGroups:
                ui::prompter().msgBox(r.message);
                headers();
                break;
            case InterpolationResult::Status::Failed: ui::prompter().msgBox(r.message); break;
            case InterpolationResult::Status::SuddenChange:
                // Either answer ends the build. Yes adds the chart of the series concerned: 2
                // picks the deaths list, another value the list taken from column 1.
                if (ui::prompter().msgBox(r.message, ui::vbYesNo, QStringLiteral("VORN")) == ui::vbYes)
                    showErrorChart(r.suddenSeries == 2 ? in.deaths : in.population);
                return;
            case InterpolationResult::Status::Done:
                // The single years have no grid in this window; for one series they go to the
                // clipboard, while with both series the clipboard is left alone.
                if (!both)
                    CopyArrToClipboard(Variant(r.singleYears));
                // An array that was never allocated is passed on as an empty Variant, and the grid
                // is then set to its heading and one row.
                FnFillGrid(r.regrouped.isAllocated() ? Variant(r.regrouped) : Variant(), d);
                if (!r.regrouped.isAllocated())
                    d.setRows(2);
                headers();
                // Only the widths of the columns the results fill, as they are shown now.
                for (int c = 0; c < std::min(d.cols(), int(destColumns(series(), true).size())); ++c)
                    d.setColWidth(c, destColumns(series(), true)[size_t(c)].width);
                if (const QString missing = leftOutNotice(r); !missing.isEmpty())
                    ui::prompter().msgBox(missing, ui::vbInformation, QStringLiteral("VORN"));
                break;
            }
            keepResultCopy();
        },
        [](const vb::VbError &e) {
            // Errors thrown in the build end here: a type mismatch gets the message about the data
            // on the grid, another error the general one.
            return ui::Notice{e.number() == vb::err::TypeMismatch
                                  ? QStringLiteral("Insufficient data on grid .Pls.Check it...")
                                  : QStringLiteral("No sufficient data"),
                              ui::Severity::Critical,
                              {}};
        });
}

// The labels are read from the source grid again. They match the figures because the build took
// those from the same rows, 1 to the last, in the same order. lastChart keeps the chart's data
// after it is shown.
void frmInterpolate::showErrorChart(const QStringList &figures)
{
    QStringList labels;
    const grid::FlexGridModel &s = flexSource();
    for (int r = 1; r < s.rows(); ++r)
        labels << s.textMatrix(r, 0);
    lastChart = suddenChangeChart(labels, figures);
    demog::showIntpltrChart(QStringLiteral("Sprague Interpolator Error!!!"), lastChart);
}

// Replaces the source figures with those read from a chosen source. No ages come with them:
// agegrps(0) labels the rows by position, so the first figure is taken as the group starting at 0
// and each next one as five years older.
void frmInterpolate::Command2_Click()
{
    ui::guardHandler(
        [this] {
            const QString source = chooseImportSource(m_env);
            if (source.isEmpty())
                return;
            SourceNames names;
            // A table name from the settings wins; where the setting is empty, the name
            // SourceNames starts with is kept.
            names.population = m_env.settings->POPTBLNM.isEmpty() ? names.population : m_env.settings->POPTBLNM;
            names.deaths = m_env.settings->DTHSTBLNM.isEmpty() ? names.deaths : m_env.settings->DTHSTBLNM;
            names.both = m_env.settings->BOTHTBLNM.isEmpty() ? names.both : m_env.settings->BOTHTBLNM;
            // Read first: the typed figures stay unless the file gave figures to replace them.
            ui::PrompterNotices shown;
            const SourceFigures read = readInterpolatorSource(source, series(), names, &shown);
            if (!read.ok()) {
                if (!read.message.isEmpty())
                    ui::prompter().msgBox(read.message);
                return;
            }
            grid::FlexGridModel &g = flexSource();
            g.clear();
            // One column more than was read, for the age labels, and one row more, for the
            // headings. The row count has to stand before agegrps(0) runs, because that counts the
            // rows to label.
            g.setCols(int(read.columns.size()) + 1);
            g.setRows(int(read.columns[0].size()) + 1);
            for (size_t c = 0; c < read.columns.size(); ++c)
                for (int r = 0; r < read.columns[c].size(); ++r)
                    g.setTextMatrix(r + 1, int(c) + 1, read.columns[c][r]);
            Setnames();
            agegrps(0);
            IopnAgintvl = 0;
        },
        ui::plainError());
}

// Writes ArrDestData, the copy kept by the last build, and not the grid itself. Its row 0 holds
// the headings, so an upper bound below 1 means that there is no result row to save.
void frmInterpolate::CmdSv_Click()
{
    ui::guardHandler(
        [this] {
            if (!m_dest->isVisible() || !ArrDestData.isArray() || ArrDestData.array().ubound(1) < 1) {
                ui::prompter().msgBox(QStringLiteral("Please check the data on the grid before saving it."),
                                      ui::vbExclamation);
                return;
            }
            const grid::FlexGridModel &o = FlexOPAgGrps();
            // An empty row refuses the save, the heading row included. The empty rows that typing
            // leaves at the end are taken off by FlexOPAgGrps_LostFocus when the user leaves the
            // grid.
            for (int r = 0; r < o.rows(); ++r)
                if (o.textMatrix(r, 0).isEmpty()) {
                    ui::prompter().msgBox(QStringLiteral("No Output Age groups"));
                    return;
                }
            ui::CommonDialog &d = *m_env.dialog;
            // The dialog comes from the environment and may still hold what an earlier use left,
            // so the fields are set anew before it is shown.
            d.fileName.clear();
            d.dialogTitle = QStringLiteral("Save As");
            d.filter = formats::exchangeFileFilter(formats::Use::Write);
            d.initDir = saveDialogFolder(*m_env.settings);
            if (!d.showSave() || d.fileName.isEmpty())
                return;
            // vbDefaultButton2 makes No the preset answer, so a quick Enter keeps the existing
            // file.
            if (QFileInfo::exists(d.fileName)
                && ui::prompter().msgBox(QStringLiteral("File Already Exists. Do you want to replace it?"),
                                         ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2)
                       != ui::vbYes)
                return;
            QString why;
            // The old file stays until the new one is complete.
            ui::PrompterNotices shown;
            // Row 0 names the columns; the ages and figures below it are numbers, "0-4" and "80-w" texts.
            if (writeInterpolatorResult(util::figuresAsNumbers(ArrDestData, 0, 1), d.fileName, &shown, &why)) {
                // Only a completed write releases the typed work; after a failure, closing the
                // window can still ask about it.
                ui::holdTypedWork(this, false);
                ui::prompter().msgBox(QStringLiteral("Data exported successfully."), ui::vbInformation);
            } else {
                ui::prompter().msgBox(why.isEmpty() ? QStringLiteral("Unable to save data")
                                                    : QStringLiteral("Unable to save data: ") + why);
            }
        },
        // A file that cannot be written says why, in the words of what refused it.
        [](const vb::VbError &e) {
            return ui::Notice{vb::errorDescription(e), ui::Severity::Plain, {}};
        });
}

} // namespace vorn
