/*
 * Builds the calculator window and runs it: the user enters a life table family, a growth rate,
 * two death counts and a list of starting ages, and gets an age at death beside each start. Each
 * box and the starting-age column are checked as the user leaves them, which can clear an entry or
 * close the window. Calculate gathers the raw texts through inputs(), has them checked as a whole,
 * and only then adds the results column and fills it. Grid row 0 is the heading, so the start at
 * index i stands in row i + 1 throughout.
 */
#include "demography/frmoiagd.h"
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include "platform/ui/Notice.h"
#include "demography/FocusChecks.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

using namespace demog;

namespace {

// The open intervals' starting ages, typed one a row, and their ages at death once calculated. The results take
// what the ages take: a read-only column would stop Delete removing a whole row. A new column is one row.
grid::GridColumns intervalColumns()
{
    const grid::ColumnRule boai = grid::numberIn(kLowestOpenInterval, kHighestOpenInterval);
    return {{QStringLiteral("             BOAI"), 1500, boai}, {QStringLiteral("Age at Death - BOAI"), 2000, boai}};
}

} // namespace

frmoiagd::frmoiagd(DemographyEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmoiagd"));
    setWindowTitle(QStringLiteral("Calculator for the Open Age Intervals (OIAGD)"));
    auto *heading = new QLabel(QStringLiteral("Calculating Age at Death in Open Age Intervals"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);

    auto *frame1 = new QGroupBox(this);
    auto *form1 = new QFormLayout(frame1);
    m_family = new QComboBox(frame1);
    m_family->setEditable(true);
    m_family->addItems({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("W")});
    // Filling an empty combo box selects its first item, so the selection and the text are both
    // dropped here. Otherwise "N" would stand as the family before the user has chosen one.
    m_family->setCurrentIndex(-1);
    m_family->setEditText(QString());
    m_pgr = new QLineEdit(frame1);
    form1->addRow(QStringLiteral("Coal and Demeney Family of Life Tables (CDMdl)"), m_family);
    form1->addRow(QStringLiteral("Population Growth Rate (PGR)"), m_pgr);
    auto *frame2 = new QGroupBox(this);
    auto *form2 = new QFormLayout(frame2);
    m_d10 = new QLineEdit(frame2);
    m_d45 = new QLineEdit(frame2);
    form2->addRow(QStringLiteral("Enter Deaths Above 10"), m_d10);
    form2->addRow(QStringLiteral("Enter Deaths Above 45"), m_d45);
    // The boxes take what the bounds table takes, refused in the window's own words first.
    grid::ColumnRule pgr = entryRule(Quantity::GrowthRate);
    // The wording is changed on this local rule only; the bounds stay those that entryRule gave.
    pgr.saysCharacter = QStringLiteral("Enter numeric value");
    grid::takeNumbers(m_pgr, pgr, QStringLiteral("Population Growth Rate (PGR)"));
    grid::ColumnRule deaths = wholeEntryRule(Quantity::Deaths);
    deaths.saysCharacter = QStringLiteral("Enter Numeric Value");
    deaths.saysPoint = QStringLiteral("No of Deaths should be an integer value");
    grid::takeNumbers(m_d10, deaths, QStringLiteral("Deaths Above 10"));
    grid::takeNumbers(m_d45, deaths, QStringLiteral("Deaths Above 45"));

    auto *label6 = new QLabel(QStringLiteral("Enter Open Age Intervals:"), this);
    m_grid = namedGrid("MsGrdOiagd", this);
    m_grid->setToolTip(QStringLiteral("Enter the Open Age Intervals between 45-95"));
    grid::FlexGridModel &g = m_grid->model();
    // One heading row and one blank row to type in. The checks and inputs() start their loops at
    // row 1 for this reason.
    g.setRows(2);
    g.setCols(1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    // The results' column comes with the results.
    grid::layOutColumns(g, {intervalColumns().front()});
    g.setColAlignment(0, 7);
    m_editor = new GridEditor(this);
    m_editor->attach(*m_grid);

    m_calculate = new QPushButton(QStringLiteral("Calculate"), this);
    m_calculate->setToolTip(QStringLiteral("Calculates the OIAGD of the age intervals entered in the grid"));
    // Disabled until the family box first holds more than blanks. The handler below never turns it
    // off again, since it also accepts the button's present state, so a click can arrive with the
    // family cleared and the input check still has to test for it.
    m_calculate->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_calculate);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addWidget(label6);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(520, 520);

    // Calculate needs a family.
    connect(m_family, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { m_calculate->setEnabled(!t.trimmed().isEmpty() || m_calculate->isEnabled()); });
    connect(m_calculate, &QPushButton::clicked, this, [this] { cmd_calculate_Click(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // The open intervals' starting ages, one a row; Enter on the last row and a longer paste add rows.
    grid::GridContract ages = grid::GridContract::editable(intervalColumns().front().rule, true);
    ages.deleteRemovesRows = true;
    // Both columns are declared although only the first is laid out so far, so the declaration
    // already covers the results column when cmd_calculate_Click adds it.
    m_grid->declare(grid::declareColumns(ages, intervalColumns()));
    popUpOnRightButton(this, m_grid);
    // Only the starting ages in column 0 are checked, not the results. m_checking is set while
    // cmd_calculate_Click moves to a refused row; without it that move could run this check right
    // after the user has closed the message.
    connect(&g, &grid::FlexGridModel::leaveCell, this, [this] {
        if (!m_checking && MsGrdOiagd().col() == 0)
            MsGrdOiagd_LeaveCell();
    });
    onUserFocusOut(m_family, [this] { cb_cdml_LostFocus(); });
    onUserFocusOut(m_pgr, [this] { tb_pgr_LostFocus(); });
    onUserFocusOut(m_d10, [this] { tbsum10_LostFocus(); });
    onUserFocusOut(m_d45, [this] { tbsum45_LostFocus(); });
}

// A family of blanks counts as missing. The user then has two ways on: Yes returns to the box, and
// No closes the whole window along with what was typed.
void frmoiagd::cb_cdml_LostFocus()
{
    if (!m_family->currentText().trimmed().isEmpty()) {
        m_calculate->setEnabled(true);
        return;
    }
    if (ui::prompter().msgBox(QStringLiteral("Enter Coal and Demeney Family of Life Tables.") + QChar(10)
                                  + QStringLiteral("Pressing No will close the form"),
                              ui::vbYesNo + ui::vbInformation)
        == ui::vbYes)
        m_family->setFocus();
    else
        close();
}

// Stays silent while the family is blank, so the rate is tested only after a family has been
// given. A text that is not numeric is cleared before the message opens, and the focus is not
// brought back as it is for the death counts.
void frmoiagd::tb_pgr_LostFocus()
{
    if (m_family->currentText().trimmed().isEmpty() || vb::IsNumeric(vb::Variant(m_pgr->text())))
        return;
    m_pgr->clear();
    ui::prompter().msgBox(QStringLiteral("Enter numeric value"), ui::vbInformation);
}

// Returns true when the text was refused, and the box is then empty again, so a caller must not go
// on to use its value. An empty box is not refused: "120" and "" return false, "12.5" and "abc"
// return true with different messages.
bool frmoiagd::deathCountRefused(QLineEdit *box)
{
    const QString t = box->text();
    if (t.isEmpty())
        return false;
    QString message;
    int style = ui::vbOKOnly;
    // The point is looked for before the numeric test, because "12.5" is numeric and would
    // otherwise pass as a count.
    if (t.contains(QLatin1Char('.'))) {
        message = QStringLiteral("No of Deaths should be an integer value");
    } else if (!vb::IsNumeric(vb::Variant(t))) {
        message = QStringLiteral("Enter Numeric Value");
        style = ui::vbInformation;
    } else {
        return false;
    }
    // The refused text stays readable while the message is open and is cleared once it closes.
    box->setFocus();
    ui::prompter().msgBox(message, style);
    box->clear();
    return true;
}

// The result is not needed here, as the comparison of the two counts is made when the other box is
// left.
void frmoiagd::tbsum10_LostFocus()
{
    deathCountRefused(m_d10);
}

void frmoiagd::tbsum45_LostFocus()
{
    // The comparison needs two usable counts, so it is skipped when this one was just refused or
    // either box is empty.
    if (deathCountRefused(m_d45) || m_d10->text().isEmpty() || m_d45->text().isEmpty())
        return;
    // Deaths above 45 are part of the deaths above 10, so they cannot outnumber them: 1200 against
    // 1000 clears this box and leaves the other as typed.
    if (vb::Val(m_d45->text()) > vb::Val(m_d10->text())) {
        m_d45->setFocus();
        ui::prompter().msgBox(QStringLiteral("Deaths above 45 should be less than Deaths above 10"), ui::vbInformation);
        m_d45->clear();
    }
}

// Makes two passes: first each row is tested for being an allowed start, then the cell being left
// is compared with the rows above it. The first offence found is cleared and ends the call, so one
// call shows at most one message.
void frmoiagd::MsGrdOiagd_LeaveCell()
{
    grid::FlexGridModel &g = MsGrdOiagd();
    const int r = g.row();
    const QString left = g.textMatrix(r, 0);
    // A paste can fill rows the user never stepped through, so the whole column is tested and not
    // just the row being left.
    for (int i = 1; i < g.rows(); ++i) {
        const QString t = g.textMatrix(i, 0);
        if (!t.isEmpty() && !isOpenIntervalStart(t)) {
            ui::prompter().msgBox(QStringLiteral("Age Intervals should be 45,50,55,60,65,70,75,80,85"),
                                  ui::vbInformation);
            g.setTextMatrix(i, 0, QString());
            m_grid->setFocus();
            return;
        }
    }
    if (left.isEmpty())
        return;
    // The earlier entry wins: with 60 in row 1, leaving row 3 with 60 clears row 3. Blank cells
    // have already returned above, so empty rows never count as duplicates of each other.
    for (int j = 1; j < r; ++j)
        if (g.textMatrix(j, 0) == left) {
            ui::prompter().msgBox(QStringLiteral("Boai already exist"), ui::vbInformation);
            g.setTextMatrix(r, 0, QString());
            m_grid->setFocus();
            return;
        }
}

grid::FlexGridModel &frmoiagd::MsGrdOiagd()
{
    return m_grid->model();
}

// Takes the texts as they stand, without trimming or converting; judging them is left to
// checkOpenIntervalInputs.
OpenIntervalInputs frmoiagd::inputs()
{
    OpenIntervalInputs in;
    in.family = m_family->currentText();
    in.growthRate = m_pgr->text();
    in.deathsAbove10 = m_d10->text();
    in.deathsAbove45 = m_d45->text();
    const grid::FlexGridModel &g = m_grid->model();
    // Blank rows are kept as empty strings. Dropping them would shift the later starts, and their
    // results would land in the wrong rows.
    for (int r = 1; r < g.rows(); ++r)
        in.starts << g.textMatrix(r, 0);
    return in;
}

void frmoiagd::cmd_calculate_Click()
{
    ui::guardHandler(
        [this] {
            // Answering No does not end the calculation: the empty rate goes on to the input check
            // with everything else.
            if (m_pgr->text().trimmed().isEmpty()
                && ui::prompter().msgBox(QStringLiteral("Population Growth Rate is not entered.  Do you want to enter"),
                                         ui::vbYesNo + ui::vbInformation)
                       == ui::vbYes) {
                m_pgr->setFocus();
                return;
            }
            const OpenIntervalInputs in = inputs();
            // Every input is checked before anything is computed, so a result is never missing without a word.
            const OpenIntervalCheck check = checkOpenIntervalInputs(in);
            // The check names the offending input, and the focus goes there after the message. A
            // field that is none of the four boxes means the grid, and check.row is then used as a
            // grid row, with the heading counted as row 0.
            if (!check.ok()) {
                ui::prompter().msgBox(check.message, ui::vbInformation);
                if (check.field == QLatin1String("family"))
                    m_family->setFocus();
                else if (check.field == QLatin1String("pgr"))
                    m_pgr->setFocus();
                else if (check.field == QLatin1String("d10"))
                    m_d10->setFocus();
                else if (check.field == QLatin1String("d45"))
                    m_d45->setFocus();
                else {
                    m_checking = true;
                    MsGrdOiagd().setRow(check.row);
                    MsGrdOiagd().setCol(0);
                    m_checking = false;
                    m_grid->setFocus();
                }
                return;
            }
            grid::FlexGridModel &g = MsGrdOiagd();
            const grid::GridColumns columns = intervalColumns();
            // The results column appears only after the inputs have passed. Just the second
            // definition is laid out, starting at column 1, so the column of typed ages is left
            // alone, also when Calculate is pressed again.
            g.setCols(int(columns.size()));
            g.setColAlignment(1, 7);
            grid::layOutColumns(g, {columns.begin() + 1, columns.end()}, 1);
            const OpenIntervalResults results = openIntervalResults(m_env.settings->ArrOAIGD, in);
            // values[i] belongs to starts[i]. With starts 60, blank and 75, values[2] goes to row
            // 3 and row 2 is skipped. An empty value is still written, which wipes the figure of
            // an earlier calculation.
            for (size_t i = 0; i < results.values.size(); ++i)
                if (!in.starts[int(i)].trimmed().isEmpty())
                    g.setTextMatrix(int(i) + 1, 1,
                                    results.values[i].isEmpty() ? QString() : vb::CStr(results.values[i]));
            if (!results.message.isEmpty())
                ui::prompter().msgBox(results.message, ui::vbInformation);
        },
        ui::plainError());
}

} // namespace vorn
