/*
 * Shows the figures that the interval window has summed for one BPU, and steps through the BPUs
 * without summing anything itself. A navigation button moves IBpu in the loaded frmPopDthAS and
 * runs its cmdOK_Click; showResult copies that window's array, BPU value and position into the
 * grid, the labels and the buttons. The position lives in the interval window, so navigation does
 * nothing once that window is no longer loaded. Closing this window brings the interval window up
 * again.
 */
#include "demography/frmShowRsltpopdth.h"
#include "demography/frmPopDthAS.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Twips.h"
#include "platform/ui/YearHeading.h"
#include "platform/value/Runtime.h"
#include "util/GridArray.h"
#include "util/mnupopup.h"
#include <QCloseEvent>
#include <algorithm>
#include <iterator>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The result's columns as wide as the preferences say, never narrower than they are readable: the two ages
// (BAI, EAI), then each figures column as the last row says. The headings come with the result.
struct ResultColumn {
    // A pointer to the settings field and not its value, so the table can be constant and still
    // give the width preferred at the moment of showing.
    int32_t VornSettings::*width;
    int least; // twips
};
constexpr ResultColumn kResultColumns[] = {
    {&VornSettings::vpc1, 600}, {&VornSettings::vpc2, 600}, {&VornSettings::vpc3, 1200}};

} // namespace

frmShowRsltpopdth::frmShowRsltpopdth(DemographyEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmShowRsltpopdth"));
    ui::headWithYear(this);
    m_grid = new grid::FlexGrid(this);
    m_grid->setReadOnly(true); // results of the regrouping: read and copied only
    m_grid->setObjectName(QStringLiteral("msflgAsgPopDth"));
    m_bdsid = new QLabel(this);
    m_year = new QLabel(this);
    m_bpu = new QLabel(this);
    auto button = [this](const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(tip);
        return b;
    };
    m_first = button(QStringLiteral("|<"), QStringLiteral("Move First"));
    m_prev = button(QStringLiteral("<"), QStringLiteral("Move previous"));
    m_next = button(QStringLiteral(">"), QStringLiteral("Move Next "));
    m_last = button(QStringLiteral(">|"), QStringLiteral("Move Last"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    auto *labels = new QVBoxLayout;
    for (QLabel *l : {m_bdsid, m_year, m_bpu})
        labels->addWidget(l);
    auto *nav = new QHBoxLayout;
    for (QPushButton *b : {m_first, m_prev, m_next, m_last})
        nav->addWidget(b);
    nav->addStretch();
    nav->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(m_grid, 1);
    layout->addLayout(nav);
    resize(480, 420);

    connect(m_first, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(m_next, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_last, &QPushButton::clicked, this, [this] { cmdlast_Click(); });
    // The local button named close hides QWidget::close here, so this-> is needed.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    popUpOnRightButton(this, m_grid);
    // Until showResult knows the position there is nothing to go back to.
    m_prev->setEnabled(false);
}

grid::FlexGridModel &frmShowRsltpopdth::msflgAsgPopDth()
{
    return m_grid->model();
}

frmPopDthAS *frmShowRsltpopdth::source() const
{
    // Looked up at each use and not kept as a pointer, which would dangle if the interval window
    // were destroyed first. Null means it is not loaded, and the callers test for that.
    return qobject_cast<frmPopDthAS *>(ui::forms().loaded(QString::fromLatin1(demogform::frmPopDthAS)));
}

void frmShowRsltpopdth::showResult(const frmPopDthAS &src)
{
    grid::FlexGridModel &g = msflgAsgPopDth();
    FnArrToGrid(vb::Variant(src.vArrData), g, 0, 1);
    const VornSettings &s = *m_env.settings;
    for (int c = 0; c < g.cols(); ++c) {
        // Columns past the table use its last row: column 5 takes vpc3, and a preference of 900
        // there becomes 1200.
        const ResultColumn &column = kResultColumns[std::min(c, int(std::size(kResultColumns)) - 1)];
        g.setColWidth(c, std::max(int(s.*column.width), column.least));
    }
    SetGridColAlign(g, 7);
    m_bdsid->setText(QStringLiteral("The Current BDSID : ") + m_env.ctx->sBDSId);
    m_year->setText(QStringLiteral("The Current Year :") + QString::number(m_env.ctx->iBDSYear));
    m_bpu->setText(QStringLiteral("The Current BPUID :") + vb::CStr(src.sBpuVal));
    // With 5 BPUs, Next goes off at index 4 and Previous at index 0. Without a list last is -1, so
    // Next is off at index 0 too.
    const int last = src.bpuCount() - 1;
    m_prev->setEnabled(src.IBpu > 0);
    m_next->setEnabled(src.IBpu < last);
}

void frmShowRsltpopdth::step(int bpu)
{
    frmPopDthAS *src = source();
    if (!src)
        return;
    // A target out of range is pulled to the nearest BPU, so -1 becomes 0. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow.
    src->IBpu = int16_t(std::clamp(bpu, 0, std::max(0, src->bpuCount() - 1)));
    src->cmdOK_Click();
}

void frmShowRsltpopdth::cmdFirst_Click()
{
    step(0);
}

void frmShowRsltpopdth::cmdPrev_Click()
{
    if (frmPopDthAS *src = source())
        step(src->IBpu - 1);
}

void frmShowRsltpopdth::cmdNext_Click()
{
    if (frmPopDthAS *src = source())
        step(src->IBpu + 1);
}

void frmShowRsltpopdth::cmdlast_Click()
{
    if (frmPopDthAS *src = source())
        step(src->bpuCount() - 1);
}

void frmShowRsltpopdth::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
    // The document area places a new frame after it is shown: placed again once that is done.
    QTimer::singleShot(0, this, [this] { place(); });
}

void frmShowRsltpopdth::place()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    const QRect room = area->viewport()->rect();
    // The size is cut to the room first, so that the moves below can keep the whole frame inside
    // it.
    QRect frame(ui::twipsToPixelsPoint(300, 300), sub->size().boundedTo(room.size()));
    // In a room 490 pixels wide, a frame of 480 that would start at 20 is pulled back to 10.
    frame.moveLeft(std::clamp(frame.left(), 0, std::max(0, room.width() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), 0, std::max(0, room.height() - frame.height())));
    sub->setGeometry(frame);
}

void frmShowRsltpopdth::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Back to the intervals, which start again at the first BPU.
    if (source())
        ui::forms().show(QString::fromLatin1(demogform::frmPopDthAS));
}

} // namespace vorn
