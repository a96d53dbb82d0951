// The DALY computation window: its handlers move the DAP grid and the progress between the controls and the run.
#include "results/frmCompDALY.h"
#include "platform/ui/Notice.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include "results/DapGrid.h"
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

frmCompDALY::frmCompDALY(ComputeSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("DALY Computation "));
    ui::headWithYear(this);
    setAttribute(Qt::WA_DeleteOnClose);
    move(ui::twipsToPixelsPoint(0, 10));

    m_label = new QLabel(QStringLiteral("Press Compute DALY Button For Computation"), this);
    m_label->setMinimumWidth(ui::twipsToPixelsX(4695));
    m_grid = new grid::FlexGrid(this);
    grid::FlexGridModel &g = m_grid->model();
    g.setCols(6);
    m_frame = new QGroupBox(QStringLiteral("Progress Status"), this);
    QFont serif = m_frame->font();
    serif.setFamily(QStringLiteral("Times New Roman"));
    m_frame->setFont(serif);
    m_bar = new QProgressBar(m_frame);
    m_bar->setRange(0, 13);
    m_bar->setValue(0);
    m_paced = ui::PacedProgress(m_label, m_bar);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(m_bar);
    m_frame->hide();
    m_compute = new QPushButton(QStringLiteral("Compute DALYs"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_compute);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);

    // The selection in memory is not emptied here: it changes only when a computation starts, so results in
    // memory stay viewable when the window is opened and closed again.
    const int16_t mode = *m_session.CalChos;
    if (mode == kModeQuick || mode == kModeSensitivity) {
        m_label->setText(QStringLiteral("Choose\\Define DAPs for Computation Of DALYs "));
        fillComputeDapGrid(g, m_session.study->MtxDAP, mode);
    }
    // Every column stays in view, also with the vertical scroll bar that rows added in sensitivity mode bring.
    grid::widenColsToText(*m_grid);
    m_grid->setMinimumSize(grid::widthToShowAllCols(*m_grid, true), grid::heightToShowRows(*m_grid, 5));
    resize(ui::twipsToPixels(6615, 3420).expandedTo(minimumSizeHint()));

    connect(&g, &grid::FlexGridModel::dblClick, this, [this] {
        ui::guardHandler(
            [this] {
                // The cell under the double-click is the one meant, also when the press before it went to bringing
                // the newly opened window to the front.
                grid::FlexGridModel &m = m_grid->model();
                if (m.mouseRow() >= m.fixedRows() && m.mouseRow() < m.rows() && m.mouseCol() >= 0
                    && m.mouseCol() < m.cols()) {
                    m.setRow(m.mouseRow());
                    m.setCol(m.mouseCol());
                }
                dapGridDblClick(m, *m_session.CalChos);
            },
            ui::plainError());
    });
    m_grid->declare(dapGridContract(*m_session.CalChos));
    connect(m_grid, &grid::FlexGrid::cellsEdited, this, [this] { numberTypedDapSets(m_grid->model()); });
    // A row Enter adds gets its set number as the cursor reaches it, before anything is typed into it.
    connect(&g, &grid::FlexGridModel::enterCell, this, [this] { numberTypedDapSets(m_grid->model()); });
    connect(m_compute, &QPushButton::clicked, this, [this] { ID_COMPUTE_Click(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    // Esc closes the window when the window itself gets it.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
}

frmCompDALY::~frmCompDALY() = default;

void frmCompDALY::ID_COMPUTE_Click()
{
    ui::guardHandler(
        [this] {
            ui::PrompterNotices notices;
            const RunResult result = vorn::ID_COMPUTE_Click(m_session, m_grid->model(), *this, notices);
            // A refused parameter: the cursor goes back to it.
            if (result.refusedRow >= 0 && m_grid->isVisible()) {
                m_grid->model().setRow(result.refusedRow);
                m_grid->model().setCol(result.refusedCol);
                m_grid->setFocus();
            }
        },
        ui::plainError());
}

void frmCompDALY::showComputingFace()
{
    m_grid->hide();
    m_compute->hide();
    m_close->hide();
    m_frame->show();
}

void frmCompDALY::hideFrame()
{
    m_frame->hide();
}

void frmCompDALY::unloadWindow()
{
    close();
}

void frmCompDALY::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        ui::guardHandler(
            [this] {
                ui::PrompterQuestions questions;
                computeWindowUnload(m_session, questions);
            },
            ui::plainError());
    }
    event->accept();
}

void frmCompDALY::setText(const QString &text)
{
    m_paced.setText(text);
}

void frmCompDALY::setValue(int value)
{
    m_paced.setValue(value);
}

void frmCompDALY::setMaximum(int max)
{
    m_paced.setMaximum(max);
}

void frmCompDALY::repaintText()
{
    m_paced.flush(true);
}

} // namespace vorn
