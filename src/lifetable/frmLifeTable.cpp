// The life-table result window.
#include "lifetable/frmLifeTable.h"
#include "platform/ui/ScreenFit.h"
#include "lifetable/LifeTableForms.h"
#include "lifetable/TableSaveAs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Twips.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include "util/GridView.h"
#include "util/PrintArr.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

// Displays one generated life table and passes it on to the printer or a file. The constructor
// makes just an empty 2 by 2 grid, so showTable has to run before the buttons have anything to
// give out. showTable also keeps the table's method number, from which IDSave_Click later gets the
// field names. Printing and saving both read the grid, not the table it was filled from. Closing
// deletes the window, so a pointer to it must not be used afterwards.
frmLifeTable::frmLifeTable(const LifeTableEnv &env, QWidget *parent) : QWidget(parent, Qt::Window), m_env(env)
{
    setObjectName(QString::fromLatin1(kFrmLifeTable));
    setWindowTitle(QStringLiteral("Life Table"));
    setAttribute(Qt::WA_DeleteOnClose);
    grdLTF = new grid::FlexGrid(this);
    grdLTF->setObjectName(QStringLiteral("grdLTF"));
    grid::FlexGridModel &g = grdLTF->model();
    g.setRows(2);
    g.setCols(2);
    g.setFixedRows(1);
    g.setFixedCols(1);
    IDSave = new QPushButton(QStringLiteral("Save As..."), this);
    IdPrn = new QPushButton(QStringLiteral("&Print"), this);
    IDClose = new QPushButton(QStringLiteral("&Close"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {IDSave, IdPrn, IDClose}) {
        b->setMinimumSize(ui::twipsToPixels(1770, 465));
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdLTF, 1);
    layout->addLayout(buttons);
    resize(ui::twipsToPixels(11760, 7300));
    ui::centreOnScreen(*this); // where it returns when it is no longer maximized

    connect(IDSave, &QPushButton::clicked, this, [this] { IDSave_Click(); });
    connect(IdPrn, &QPushButton::clicked, this, [this] { IdPrn_Click(); });
    connect(IDClose, &QPushButton::clicked, this, [this] { close(); });
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button == grid::flex::RightButton && m_env.doPop)
            m_env.doPop(*grdLTF);
    });
    ui::KeyPreview::closeOnEscape(this);
}

// The order matters: the columns can be fitted only once the grid holds its texts, and the window
// appears last, already filled. Column 3 is centred by its number, so the table needs at least
// four columns.
void frmLifeTable::showTable(const LtGenerated &table)
{
    m_method = table.method;
    grid::FlexGridModel &g = grdLTF->model();
    // Bounds run from 0 to the number of headings less one, so five headings give 0 to 4.
    vb::VArray headers({vb::Dim{0, int(table.headers.size()) - 1}});
    for (int i = 0; i < table.headers.size(); ++i)
        headers(i) = vb::Variant(table.headers[i]);
    FnArrToGrid(table.table, g, 0, 0, vb::Variant(headers));
    g.setColAlignment(3, grid::flex::AlignCenterCenter);
    FnAutoColWidth(g, false, grdLTF);
    grid::widenColsToText(*grdLTF);
    showMaximized();
}

void frmLifeTable::IdPrn_Click()
{
    ui::guardHandler(
        [&] {
            // The printer chosen in the dialog; a cancelled dialog prints nothing.
            if (ui::printer().showPrinterDialog())
                // Column 0 numbers the rows; the age begins every page across.
                PrintArr(grdLTF->model(), printoutHeading(windowTitle()), GridPrintLayout{{}, 1, 1, 1});
        },
        ui::plainError());
}

void frmLifeTable::IDSave_Click()
{
    ui::guardHandler(
        [&] {
            TableSave save;
            ui::PrompterNotices shown;
            save.rows = FnRmvBlanks(FnGridToArr(grdLTF->model()), 2, &shown);
            // Every figure a number, the age's included; "W" and "NA" stay texts.
            save.labelColumns = 0;
            // The names follow from the method, not from the headings on display, so m_method must
            // change together with the grid's contents. Until a first table arrives it is
            // LtStandard.
            save.fieldNames = ltFieldNames(m_method);
            save.initialFolder = saveDialogFolder(*m_env.settings);
            // The callback for the study's database may be unset; the save then gets an empty
            // string.
            save.studyDatabase = m_env.studyDatabase ? m_env.studyDatabase() : QString();
            cdlgSave.offeredName = ui::fileNameOfTitle(windowTitle());
            saveTableAs(save, cdlgSave);
        },
        ui::plainError());
}

} // namespace vorn
