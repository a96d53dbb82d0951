// The stored-results loader window: the DAP choice, then LoadStroedResults with its progress.
#include "results/frmLoadStatus.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include "results/DapGrid.h"
#include "util/TextLists.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

frmLoadStatus::frmLoadStatus(ComputeSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Loading"));
    ui::headWithYear(this);
    setAttribute(Qt::WA_DeleteOnClose);
    move(ui::twipsToPixelsPoint(0, 10));
    m_label2 = new QLabel(QStringLiteral("Choose/Define  DAPs  For Loading Desired Results"), this);
    m_grid = new grid::FlexGrid(this);
    m_grid->model().setCols(6);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_label1 = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_list = new QListWidget(this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_label2, m_grid, m_label1, m_bar, m_list, m_ok, m_close})
        layout->addWidget(w, w == m_grid || w == m_list ? 1 : 0);
    m_label1->hide();
    m_bar->hide();
    m_list->hide();
    m_close->hide();
    m_timer.setInterval(5);
    m_timer.setHandler([this] { Timer1_Timer(); });

    // Sized for the DAP grid whole, its Select column included: the grid is filled here as the choice face
    // fills it, so the window has its size before it is first shown.
    grid::FlexGridModel &g = m_grid->model();
    BuldDapArray(g);
    grid::widenColsToText(*m_grid);
    m_grid->setMinimumSize(grid::widthToShowAllCols(*m_grid, false), grid::heightToShowRows(*m_grid, g.rows()));
    resize(minimumSizeHint());

    connect(&m_grid->model(), &grid::FlexGridModel::click, this,
            [this] { ui::guardHandler([this] { dapGridClick(m_grid->model()); }, ui::plainError()); });
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        ui::sounds().play(QString());
        close();
    });
    // Esc closes the window when the window itself gets it.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
}

frmLoadStatus::~frmLoadStatus() = default;

bool frmLoadStatus::choiceFaceShown() const
{
    return !m_grid->isHidden();
}

void frmLoadStatus::showChoiceFace()
{
    m_label2->show();
    m_grid->show();
    m_ok->show();
    m_label1->hide();
    m_bar->hide();
    m_list->hide();
    m_close->hide();
    grid::FlexGridModel &g = m_grid->model();
    BuldDapArray(g);
}

void frmLoadStatus::showProgressFace()
{
    m_label2->hide();
    m_grid->hide();
    m_label1->show();
    m_bar->show();
    m_list->show();
    m_close->show();
}

void frmLoadStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set up once per opening: a second activation would throw away the marks the user has made.
    if (!m_activated) {
        m_activated = true;
        Form_Activate();
    }
}

void frmLoadStatus::Form_Activate()
{
    ui::guardHandler(
        [this] {
            m_previousDAP = m_session.study->MtxDAP;
            if (m_session.study->MtxDAP.isArray()) {
                showProgressFace();
                m_ok->hide();
                m_timer.setEnabled(true);
            } else {
                showChoiceFace();
            }
        },
        ui::plainError());
}

void frmLoadStatus::cmdOK_Click()
{
    ui::guardHandler(
        [this] {
            showProgressFace();
            m_ok->show();
            const vb::VArray chosen = dapChoiceForLoad(m_grid->model());
            m_session.study->MtxDAP = vb::Variant();
            if (chosen.isAllocated()) {
                m_session.study->MtxDAP = vb::Variant(chosen);
                m_ok->hide();
                m_timer.setEnabled(true);
                return;
            }
            hide();
            ui::prompter().msgBox(QStringLiteral("Please Select the DAP for loading Stored Results"), ui::vbOKOnly);
            showChoiceFace();
            show();
        },
        ui::plainError());
}

namespace {

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// What the loading brought into memory: the three kinds, for the DAP sets, years and units loaded.
QString loadedText(const LabelSources &loaded)
{
    const QStringList daps = util::firstColumnTexts(loaded.MtxDAP);
    const QStringList years = util::firstColumnTexts(loaded.VctrYrLst);
    const qsizetype units = util::firstColumnTexts(loaded.VctrBPULst).size();
    return QStringLiteral(" The Results have been loaded") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("YLD, YLL and DALY results of DAP %1 %2 for %3 %4 and %5 are now in memory.")
                 .arg(QString::fromLatin1(daps.size() == 1 ? "set" : "sets"), util::listedInWords(daps),
                      QString::fromLatin1(years.size() == 1 ? "the year" : "the years"), util::listedInWords(years),
                      counted(units, "BPU", "BPUs"));
}

// The loading's closing box. Shown after the window has closed, so it reads nothing of the window.
void showOutcome(const LoadOutcome &outcome, const LabelSources &loaded)
{
    switch (outcome.end) {
    case LoadEnd::Loaded: {
        QString text = loadedText(loaded);
        if (outcome.notLoaded > 0)
            text += QStringLiteral("\r\n\r\n%1 stored values or rows could not be loaded or were missing: their "
                                   "cells hold no value, and the error list names them.")
                        .arg(outcome.notLoaded);
        ui::prompter().msgBox(text, ui::vbInformation);
        break;
    }
    case LoadEnd::NotPresent:
        ui::prompter().msgBox(QStringLiteral("The stored results could not be loaded:\r\n")
                                  + outcome.lines.join(QStringLiteral("\r\n"))
                                  + QStringLiteral("\r\nThe results in memory are unchanged."),
                              ui::vbInformation);
        break;
    case LoadEnd::Failed: ui::prompter().msgBox(loadErrorText(outcome.errorDescription), ui::vbOKOnly); break;
    case LoadEnd::Declined: break;
    }
}

} // namespace

void frmLoadStatus::Timer1_Timer()
{
    if (!m_timer.isEnabled())
        return;
    m_timer.setEnabled(false);
    ui::guardHandler(
        [this] {
            ComputeSession &s = m_session;
            ui::sounds().play(s.settings->sLBussy);
            const LabelSources sources = labelSources(*s.study);
            const LoadOutcome outcome = LoadStroedResults(
                s.studyDb->dbMain, sources, s.study->sBDSId, *s.results, this,
                [](const QString &q) { return ui::prompter().msgBox(q, ui::vbYesNo) == ui::vbYes; }, nullptr, s.errors,
                // The tables are read on threads of their own: meanwhile the windows paint and the bar moves.
                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
            ui::sounds().play(QString());
            if (outcome.end != LoadEnd::Loaded)
                s.study->MtxDAP = m_previousDAP; // memory keeps results and the selection they belong to
            // Closing deletes the window, and the events let through below (or the box's own) may do it at once:
            // from here on nothing of the window is read.
            close();
            // The windows paint before the box covers them: nothing stays blank behind it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            showOutcome(outcome, sources);
        },
        ui::plainError());
}

void frmLoadStatus::closeEvent(QCloseEvent *event)
{
    if (!m_session.study->MtxDAP.isArray())
        m_session.study->MtxDAP = m_previousDAP;
    QWidget::closeEvent(event);
}

void frmLoadStatus::setText(const QString &text)
{
    m_label1->setText(text);
    m_label1->repaint();
}

void frmLoadStatus::setMaximum(int max)
{
    m_bar->setMaximum(std::max(max, 1));
}

void frmLoadStatus::setValue(int value)
{
    m_bar->setValue(std::clamp(value, 0, m_bar->maximum()));
}

void frmLoadStatus::addLine(const QString &line)
{
    m_list->addItem(line);
}

} // namespace vorn
