/*
 * Draws a population pyramid in one window from either of two sources: the current study's
 * population, one BPU at a time, or rows handed over by the pyramid tool. FnDrawPP takes the BPU
 * from the index behind m_env.iCrntBpu, which the navigation buttons change before they call it,
 * while drawTool uses no index and hides those buttons. Both pass their rows to draw, which lays
 * out a scene and hands it to the view. Copy and Save As work on a picture made from that scene,
 * so something must have been drawn first; Print grabs the window itself.
 */
#include "demography/frmPopPrymd.h"
#include "demography/PopDeathRegroup.h"
#include "demography/PyramidView.h"
#include "platform/chart/Picture.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/YearHeading.h"
#include "platform/value/Runtime.h"
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

using namespace demog;

namespace {

// The frame given as parent takes the button along when it is hidden, which drawTool and
// cmdPrint_Click count on.
QPushButton *button(QWidget *parent, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setToolTip(tip);
    return b;
}

// The hourglass and the main window's bar while the study's population is read and drawn; both go whatever way
// the drawing ends, and before any message so that a box does not come up under the hourglass.
struct Busy {
    ui::Progress *bar;
    int value = 1;
    explicit Busy(ui::Progress *p) : bar(p)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (bar) {
            // Range and value are set before the bar is shown, so it appears at 1 of 20 and not
            // where an earlier run left it; two steps later it stands at 3.
            bar->setMaximum(20);
            bar->setValue(value);
            bar->setShown(true);
        }
    }
    void step()
    {
        if (bar)
            bar->setValue(++value);
    }
    void done()
    {
        // Acts once however often it is called: FnDrawPP calls it ahead of a message and the
        // destructor calls it again. Without the flag the second call would take one more cursor
        // off Qt's override stack, perhaps one set elsewhere.
        if (!on)
            return;
        on = false;
        if (bar)
            bar->setShown(false);
        QApplication::restoreOverrideCursor();
    }
    // Covers the ways out that skip done, such as an exception while reading, which would
    // otherwise leave the wait cursor on.
    ~Busy() { done(); }
    bool on = true;
};

} // namespace

frmPopPrymd::frmPopPrymd(DemographyEnv env, QWidget *parent)
    : QWidget(parent), m_env(std::move(env)), m_random(uint32_t(QDateTime::currentMSecsSinceEpoch()))
{
    setObjectName(QStringLiteral("frmPopPrymd"));
    setWindowTitle(QStringLiteral("Population Pyramid"));
    ui::headWithYear(this);
    m_frameNav = new QFrame(this);
    auto *top = button(m_frameNav, QStringLiteral("<<"), QStringLiteral("First"));
    auto *prev = button(m_frameNav, QStringLiteral("<"), QStringLiteral("Previous"));
    auto *next = button(m_frameNav, QStringLiteral(">"), QStringLiteral("Next"));
    auto *last = button(m_frameNav, QStringLiteral(">>"), QStringLiteral("Last"));
    m_lblBPU = new QLabel(m_frameNav);
    QFont bold = m_lblBPU->font();
    bold.setBold(true);
    m_lblBPU->setFont(bold);
    m_lblBPU->setMinimumWidth(120);
    auto *nav = new QHBoxLayout(m_frameNav);
    nav->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(top), static_cast<QWidget *>(prev), static_cast<QWidget *>(next),
                       static_cast<QWidget *>(last), static_cast<QWidget *>(m_lblBPU)})
        nav->addWidget(w);

    m_framePCS = new QFrame(this);
    auto *print = button(m_framePCS, QStringLiteral("&Print"), QStringLiteral("Print"));
    auto *copy = button(m_framePCS, QStringLiteral("&Copy"), QStringLiteral("Copy to Clipboard"));
    auto *saveAs = button(m_framePCS, QStringLiteral("Save &As"), QStringLiteral("Save As"));
    // The mnemonic is on the l because Copy already takes Alt+C.
    m_cmdClose = button(m_framePCS, QStringLiteral("C&lose"), QStringLiteral("Close this window"));
    auto *pcs = new QHBoxLayout(m_framePCS);
    pcs->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {print, copy, saveAs, m_cmdClose})
        pcs->addWidget(b);

    m_view = new demog::PyramidView(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_frameNav);
    bar->addWidget(m_framePCS);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    resize(800, 540);

    connect(top, &QPushButton::clicked, this, [this] { cmdTop_Click(); });
    connect(prev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(next, &QPushButton::clicked, this, [this] { cmdNxt_Click(); });
    connect(last, &QPushButton::clicked, this, [this] { cmdlast_Click(); });
    connect(print, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(copy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(m_cmdClose, &QPushButton::clicked, this, [this] { close(); });
    ui::KeyPreview::closeOnEscape(this);
}

int frmPopPrymd::bpuCount() const
{
    // The list counts from 0, so an upper bound of 4 means 5 BPUs.
    const vb::Variant &list = m_env.ctx->VctrBPULst;
    return list.isArray() ? list.array().ubound(1) + 1 : 0;
}

// Returns the message instead of showing it, since FnDrawPP has to take the hourglass down first.
QString frmPopPrymd::draw(const std::vector<PyramidRow> &rows)
{
    PyramidSettings s;
    s.scale = m_env.settings->SCALE;
    s.xMax = m_env.settings->XMAX;
    s.xMajorTicks = m_env.settings->XMAJTICKS;
    // The mask keeps the low 24 bits, so the layout is given numbers from 0 to 16777215.
    const PyramidScene scene = layoutPyramid(rows, s, [this] { return uint32_t(m_random() & 0xFFFFFF); });
    if (!scene.error.isEmpty()) {
        // An earlier pyramid must not stay up, or it would pass for the rows that failed and Copy
        // would still take it.
        m_view->clearScene();
        return QStringLiteral("An error has occured: ") + scene.error;
    }
    m_view->setScene(scene);
    return QString();
}

void frmPopPrymd::FnDrawPP()
{
    ui::guardHandler(
        [this] {
            // drawTool may have hidden the navigation in this same window.
            m_frameNav->show();
            Busy busy(m_env.progress);
            // An environment without this function is treated like a study without population and
            // ends in the same message.
            const vb::Variant pop = m_env.buildPopulation ? m_env.buildPopulation() : vb::Variant();
            if (!pop.isArray()) {
                m_view->clearScene();
                busy.done();
                ui::prompter().msgBox(QStringLiteral("There is no population available for the current study."),
                                      ui::vbExclamation);
                return;
            }
            busy.step();
            const int b = *m_env.iCrntBpu;
            const std::vector<PyramidRow> rows = pyramidRows(pop,
                                                             studyYearIndex(m_env.ctx->VctrYrLst, m_env.ctx->iBDSYear),
                                                             b);
            if (rows.empty()) {
                busy.done();
                ui::prompter().msgBox(QStringLiteral("There is no population available for ")
                                          + vb::CStr(m_env.ctx->VctrBPULst.array()(b)),
                                      ui::vbExclamation);
                m_view->clearScene();
            } else {
                const QString error = draw(rows);
                busy.step();
                busy.done();
                if (!error.isEmpty())
                    ui::prompter().msgBox(error, ui::vbCritical);
            }
            // Reached for a BPU without rows as well, so the label names the BPU the index points
            // at even when the panel is empty.
            m_lblBPU->setText(vb::CStr(m_env.ctx->VctrBPULst.array()(b)));
        },
        ui::plainError());
}

// Leaves iCrntBpu alone. With the navigation hidden, a click cannot replace the tool's figures
// with those of a BPU.
void frmPopPrymd::drawTool(const std::vector<PyramidRow> &rows)
{
    m_frameNav->hide();
    const QString error = draw(rows);
    if (!error.isEmpty())
        ui::prompter().msgBox(error, ui::vbCritical);
}

void frmPopPrymd::cmdTop_Click()
{
    *m_env.iCrntBpu = 0;
    FnDrawPP();
}

void frmPopPrymd::cmdPrev_Click()
{
    // At the first BPU nothing is redrawn. The index is also the subscript FnDrawPP uses, so it
    // must not go below 0.
    if (*m_env.iCrntBpu == 0)
        return;
    --*m_env.iCrntBpu;
    FnDrawPP();
}

void frmPopPrymd::cmdNxt_Click()
{
    // With 5 BPUs the index stops at 4. With none the limit is -1, so the test already holds at 0
    // and nothing happens.
    if (*m_env.iCrntBpu >= bpuCount() - 1)
        return;
    ++*m_env.iCrntBpu;
    FnDrawPP();
}

void frmPopPrymd::cmdlast_Click()
{
    *m_env.iCrntBpu = int16_t(std::max(0, bpuCount() - 1));
    FnDrawPP();
}

QImage frmPopPrymd::picture() const
{
    // A null image stands for nothing drawn; Copy and Save As test for it.
    return m_view->hasDrawing() ? pyramidPicture(m_view->scene()) : QImage();
}

const PyramidScene &frmPopPrymd::scene() const
{
    return m_view->scene();
}

bool frmPopPrymd::hasDrawing() const
{
    return m_view->hasDrawing();
}

void frmPopPrymd::cmdCopy_Click()
{
    const QImage img = picture();
    // Emptied even when there is no pyramid, so that a later paste does not bring up something
    // copied before.
    ui::clipboard().clear();
    if (!img.isNull())
        ui::clipboard().setImage(img);
}

void frmPopPrymd::cmdPrint_Click()
{
    ui::guardHandler(
        [this] {
            ui::Printer &printer = ui::printer();
            // Remembered because the printer object outlives this call; it is put back after a
            // print and after a failed one.
            const int orientation = printer.orientation();
            printer.setOrientation(2);
            // The window as it shows, without its buttons.
            const bool nav = m_frameNav->isVisible();
            m_frameNav->hide();
            m_framePCS->hide();
            // Lets the layout settle without the two frames before the grab; otherwise their space
            // could still be in the picture.
            QApplication::processEvents();
            const QImage img = grab().toImage();
            m_framePCS->show();
            m_frameNav->setVisible(nav);
            try {
                const double w = printer.scaleWidth();
                // The height follows the picture's proportions: at a width of 10000, an image of
                // 800 by 500 pixels prints 6250 high. The max keeps an image without width from
                // dividing by zero.
                printer.paintPictureWithin(img, 0, 0, w, w * img.height() / std::max(1, img.width()));
                printer.endDoc();
            } catch (const std::exception &e) {
                printer.setOrientation(orientation);
                ui::printFailed(printer, e);
                return;
            }
            printer.setOrientation(orientation);
        },
        ui::plainError());
}

void frmPopPrymd::cmdSaveAs_Click()
{
    ui::guardHandler(
        [this] {
            ui::CommonDialog &d = *m_env.dialog;
            d.filter = chart::pictureFileFilter();
            // Emptied before the dialog opens, so the test after it cannot take a name left from
            // an earlier use for a choice made here.
            d.fileName.clear();
            // The name offered says whose pyramid it is.
            d.offeredName = ui::fileNameOfTitle(windowTitle());
            d.initDir = saveDialogFolder(*m_env.settings);
            d.dialogTitle = QStringLiteral("Save As");
            const bool chosen = d.showSave();
            d.offeredName.clear(); // the dialog is shared with other windows
            if (!chosen || d.fileName.isEmpty())
                return;
            const QImage img = picture();
            if (img.isNull()) {
                ui::prompter().msgBox(QStringLiteral("There is no pyramid to save."), ui::vbExclamation);
                return;
            }
            // The name is judged before anything is written; a text that is not empty is the
            // reason for refusing it.
            if (const QString why = chart::pictureNameRefusal(d.fileName); !why.isEmpty()) {
                ui::prompter().msgBox(why, ui::vbExclamation);
                return;
            }
            // The kind the chosen entry names, unless the name itself ends in a picture kind.
            QString error;
            const QString written = chart::savePicture(img, d.fileName, chart::pictureKindOfEntry(d.filterIndex),
                                                       &error);
            if (written.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("The picture could not be saved: ") + error, ui::vbExclamation);
                return;
            }
            ui::prompter().msgBox(QStringLiteral("Saved Sucessfully"), ui::vbOKOnly);
        },
        ui::plainError());
}

} // namespace vorn
