/*
 * Collects male and female populations by five-year age group in a grid and hands them to the
 * pyramid window. The rows come from an upper age limit, from typing and pasting, or from an
 * imported file; agegrps numbers the age column after a limit and after an import alike.
 * cmdShowChart_Click passes the figures on only when each of them is above zero. pyramidColumns is
 * the one description of the columns, used for the layout, the entry rules, the headings and the
 * clearing.
 */
#include "demography/frmToolsPP.h"
#include "setup/EntryRule.h"
#include "demography/frmPopPrymd.h"
#include "platform/formats/FileKinds.h"
#include "util/ExportArr.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "util/GridArray.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include "util/ImportToArr.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

using vb::Variant;

namespace {

// The pyramid's figures: the age groups, then the two populations. A new column is one row.
grid::GridColumns pyramidColumns()
{
    // Both populations share this rule; the BAI column goes without, being the fixed column that
    // agegrps fills.
    const grid::ColumnRule people = entryRule(Quantity::Population);
    return {{QStringLiteral("BAI"), 900},
            {QStringLiteral("Males"), 1500, people},
            {QStringLiteral("Females"), 1500, people}};
}

} // namespace

frmToolsPP::frmToolsPP(DemographyEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmToolsPP"));
    setWindowTitle(QStringLiteral("Population Pyramid"));
    auto *heading = new QLabel(QStringLiteral("     Population     "), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    m_grid = namedGrid("flexSource", this);
    grid::FlexGridModel &g = m_grid->model();
    // One row for the heading and one below it, since the heading is made a fixed row further
    // down.
    g.setRows(2);
    grid::layOutColumns(g, pyramidColumns());
    g.setFixedRows(1);
    g.setFixedCols(1);
    SetGridColAlign(g, 7);
    m_editor = new GridEditor(this);
    m_editor->attach(*m_grid);

    auto *upper = new QPushButton(QStringLiteral("Enter upper Age Limit"), this);
    auto *import = new QPushButton(QStringLiteral("Import Data"), this);
    auto *clear = new QPushButton(QStringLiteral("&Clear"), this);
    auto *show = new QPushButton(QStringLiteral("&Show Chart"), this);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {upper, import, clear, show, close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 480);

    connect(upper, &QPushButton::clicked, this, [this] { Cmdupplmt_Click(); });
    connect(import, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { cmdClearAll_Click(); });
    connect(show, &QPushButton::clicked, this, [this] { cmdShowChart_Click(); });
    // The local button named close hides QWidget::close, hence this->.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // The two populations by age group; Enter on the last row and a longer paste add rows.
    grid::GridContract typed = grid::GridContract::editable(entryRule(Quantity::Population), true);
    typed.deleteRemovesRows = true;
    // Built from the same list as the layout, so a column added there gets its heading and its
    // entry rule together.
    m_grid->declare(grid::declareColumns(typed, pyramidColumns()));
    popUpOnRightButton(this, m_grid);
}

grid::FlexGridModel &frmToolsPP::flexSource()
{
    return m_grid->model();
}

// Touches row 0 alone, so it can follow a clear or an import without changing the figures.
void frmToolsPP::SetPPGridHeaders()
{
    grid::FlexGridModel &g = flexSource();
    const grid::GridColumns columns = pyramidColumns();
    for (int c = 0; c < int(columns.size()); ++c)
        g.setTextMatrix(0, c, columns[size_t(c)].heading);
}

// Labels each group with its lowest age. A limit of 80 gives 18 rows, the heading and 17 groups,
// and row 17 gets 5 * 16 = 80. The limit should be a multiple of 5, because the division drops the
// rest: 83 would give the same rows as 80.
void frmToolsPP::agegrps(int16_t upper)
{
    grid::FlexGridModel &g = flexSource();
    // A limit of -5 gets past the divisibility test in Cmdupplmt_Click, since -5 % 5 is 0, and is
    // stopped here. The exception goes to the guardHandler around either caller in this class.
    if (upper < 0)
        throw vb::VbError(vb::err::InvalidCall, QStringLiteral("The upper age limit cannot be below 0."));
    g.setRows(upper / 5 + 2);
    for (int r = 1; r < g.rows(); ++r)
        g.setTextMatrix(r, 0, QString::number(5 * (r - 1)));
}

void frmToolsPP::Cmdupplmt_Click()
{
    ui::guardHandler(
        [this] {
            const QString answer = ui::prompter().inputBox(QStringLiteral("Enter the Upper Age limit"));
            if (!vb::IsNumeric(Variant(answer))) {
                ui::prompter().msgBox(
                    QStringLiteral("Please enter valid data: the upper age limit is a whole number of years that 5 "
                                   "divides, such as 80."));
                return;
            }
            const int16_t u = vb::CInt(Variant(answer));
            if (u % 5 != 0) {
                ui::prompter().msgBox(QStringLiteral("The upper age limit should be divisible by 5"));
                return;
            }
            agegrps(u);
        },
        ui::plainError());
}

void frmToolsPP::cmdClearAll_Click()
{
    grid::FlexGridModel &g = flexSource();
    g.setRows(2);
    g.setCols(int(pyramidColumns().size()));
    g.clear();
    // Written last, because the clear empties the heading row along with the figures.
    SetPPGridHeaders();
}

void frmToolsPP::cmdImport_Click()
{
    ui::guardHandler(
        [this] {
            const QString source = chooseImportSource(m_env);
            if (source.isEmpty())
                return;
            const QString file = source.trimmed();
            // The kind decides what ImportToArr is given. For a Dbf file it is the folder and the
            // file name apart, so /data/pop.dbf goes in as /data and pop.dbf.
            const std::optional<formats::Kind> kind = formats::kindOfPath(file, formats::Use::Read);
            Variant read;
            ui::PrompterNotices shown;
            if (kind == formats::Kind::Wk1 || kind == formats::Kind::Database || kind == formats::Kind::Xls)
                read = ImportToArr(file, QStringLiteral("POP"), &shown);
            else if (kind == formats::Kind::Text)
                read = ImportToArr(file, QStringLiteral(";\r\n"), &shown);
            else if (kind == formats::Kind::Dbf)
                read = ImportToArr(QFileInfo(file).absolutePath(), QFileInfo(file).fileName(), &shown);
            else {
                ui::prompter().msgBox(formats::kindRefusal(file, formats::Use::Read), ui::vbExclamation);
                return;
            }
            if (!read.isArray()) {
                // A string result ends the import without a message from here; another result that
                // is no array gets the general one.
                if (!read.isString())
                    ui::prompter().msgBox(QStringLiteral("Unable to  read file"));
                return;
            }
            grid::FlexGridModel &g = flexSource();
            FnArrToGrid(read, g, 0, 0);
            SetPPGridHeaders();
            SetGridColAlign(g, 7);
            // The ages are numbered anew, whatever the first column held after the fill. An upper
            // bound of 17 gives the limit 85, which labels 18 rows from 0 to 85.
            agegrps(int16_t(5 * read.array().ubound(1)));
        },
        ui::plainError());
}

void frmToolsPP::cmdShowChart_Click()
{
    grid::FlexGridModel &g = flexSource();
    // Two rows are the heading and a single group, which is also what Clear leaves behind.
    if (g.rows() <= 2) {
        ui::prompter().msgBox(QStringLiteral("Please enter the upper age interval"), ui::vbInformation);
        return;
    }
    std::vector<demog::PyramidRow> rows;
    for (int r = 1; r < g.rows(); ++r) {
        for (int c : {1, 2}) {
            // Val gives 0 for a blank or for text that does not start with a number, so these fail
            // along with zero and negative figures. The check goes row by row, males first, and
            // stops at the first bad cell, where the grid's current cell is then put.
            if (vb::Val(g.textMatrix(r, c)) > 0)
                continue;
            ui::prompter().msgBox((c == 1 ? QStringLiteral("Male Population for the BAI : ")
                                          : QStringLiteral("Female Population for the BAI : "))
                                      + g.textMatrix(r, 0) + QStringLiteral(" is invalid"),
                                  ui::vbExclamation, QStringLiteral("VORN"));
            m_grid->setFocus();
            g.setRow(r);
            g.setCol(c);
            return;
        }
        rows.push_back({g.textMatrix(r, 0), vb::Val(g.textMatrix(r, 1)), vb::Val(g.textMatrix(r, 2))});
    }
    auto *w = ui::forms().form<frmPopPrymd>(QString::fromLatin1(demogform::frmPopPrymd));
    if (!w)
        return;
    // Drawn before the window is shown, so that it comes up with the new pyramid.
    w->drawTool(rows);
    ui::forms().show(QString::fromLatin1(demogform::frmPopPrymd));
}

} // namespace vorn
