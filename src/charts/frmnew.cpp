// frmnew: the chart window's handlers; the drawing is DrawChart's, the pictures are the picture writer's.
#include "charts/frmnew.h"
#include "studydb/DapSetTexts.h"
#include "platform/ui/ScreenFit.h"
#include <QShowEvent>
#include "charts/ChartFiles.h"
#include "charts/frmChgPrpty.h"
#include "platform/ui/FormRegistry.h"
#include "platform/chart/Picture.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Printer.h"
#include "util/NamedControls.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/GridArray.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn::charts {

namespace {

// Puts a message through ui::prompter() and returns the pressed button; without a style it offers
// OK alone, so callers that only tell the user something drop the result.
int box(const QString &text, int style = ui::vbOKOnly)
{
    return ui::prompter().msgBox(text, style);
}

// A black triangle pointing up or down, with a bar on its flat side for First and Last.
QIcon navigationIcon(bool up, bool bar)
{
    // The picture is drawn on a 32 by 32 canvas and shown at 20 by 20. The bar lies just beyond
    // the tip: the upward triangle has its tip at y 8 and the bar fills y 2 to 6, the downward one
    // has its tip at y 24 and the bar fills y 26 to 30.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    const QPolygonF tri = up ? QPolygonF({QPointF(16, 8), QPointF(28, 26), QPointF(4, 26)})
                             : QPolygonF({QPointF(4, 6), QPointF(28, 6), QPointF(16, 24)});
    p.drawPolygon(tri);
    if (bar)
        p.drawRect(up ? QRectF(4, 2, 24, 4) : QRectF(4, 26, 24, 4));
    return QIcon(pm);
}

} // namespace

frmnew::frmnew(ChartHost &host, QWidget *parent) : QWidget(parent, Qt::Window), m_host(host)
{
    setObjectName(QString::fromLatin1(kForm));
    // Closing hides the window without destroying it, so the same object can be filled and shown
    // again by showCharts or showInterpolatorChart.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *top = new QHBoxLayout;
    // The lambda holds top by reference, so each button goes into whichever row top points to at
    // the time of the call.
    auto button = [&](const char *name, const char *caption) {
        QPushButton *b = namedButton(name, QString::fromLatin1(caption), this);
        // The size hint becomes the minimum, so a narrow window cannot squeeze a button below the
        // width of its caption.
        b->setMinimumWidth(b->sizeHint().width());
        top->addWidget(b);
        return b;
    };
    m_print = button("cmdPaint", "&Print");
    m_copy = button("cmdCopy", "&Copy");
    m_save = button("cmdSave", "&Save");
    m_saveAll = button("CmdSaveAll", "Save A&ll");
    m_saveAs = button("cmdSaveAs", "Save &As");
    top->addStretch(1);
    // The other buttons on a second row: one row of them all is wider than a small screen holds.
    auto *const first = top;
    // From here on the button lambda fills this second row; the first row stays reachable through
    // first until the layouts are assembled.
    top = new QHBoxLayout;
    m_chgPrp = button("CmdChgPrp", "Chan&ge Properties");
    m_showData = button("CmbShowData", "Show &Data");
    m_close = button("cmdClose", "Clos&e");
    top->addStretch(1);
    // The DAP list on a row of its own, so that neither it nor the buttons are cut in a narrow window.
    auto *dapRow = new QHBoxLayout;
    m_label1 = new QLabel(QStringLiteral("Select Dap:"), this);
    dapRow->addWidget(m_label1);
    m_cmvorn = new QComboBox(this);
    m_cmvorn->setObjectName(QStringLiteral("cmvorn"));
    m_cmvorn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dapRow->addWidget(m_cmvorn);
    dapRow->addStretch(1);

    auto nav = [&](const char *name, const char *tip, bool up, bool bar) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setIcon(navigationIcon(up, bar));
        b->setIconSize(QSize(20, 20));
        return b;
    };
    m_first = nav("cmdFirst", "First", true, true);
    m_previous = nav("cmdprevious", "Previous", true, false);
    m_next = nav("cmdNext", "Next", false, false);
    m_last = nav("cmdlast", "Last", false, true);
    auto *navColumn = new QVBoxLayout;
    navColumn->addWidget(m_first);
    navColumn->addWidget(m_previous);
    navColumn->addStretch(1);
    navColumn->addWidget(m_next);
    navColumn->addWidget(m_last);

    m_chart = new chart::ChartView(this);
    m_chart->setObjectName(QStringLiteral("MSChart1"));
    m_chart->setMinimumSize(480, 360);
    m_grid = new grid::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("FlxGrdGph"));
    // The grid stays hidden until paint receives a complete drawing that asks for it.
    m_grid->hide();
    auto *middle = new QHBoxLayout;
    // The chart takes the spare width of this row; the grid's width is fixed in paint and the
    // paging buttons keep their own.
    middle->addWidget(m_chart, 1);
    middle->addWidget(m_grid);
    middle->addLayout(navColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(first);
    layout->addLayout(top);
    layout->addLayout(dapRow);
    layout->addLayout(middle, 1);

    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so selecting
    // the first DAP set from code does not come through here.
    connect(m_cmvorn, &QComboBox::activated, this,
            [this](int i) { ui::guardHandler([&] { cmvorn_Click(i); }, ui::plainError()); });
    // Connects a button to a handler without arguments and runs it inside guardHandler, so an
    // error thrown by a handler does not travel into Qt's event loop.
    auto on = [this](QAbstractButton *b, void (frmnew::*fn)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, fn] { ui::guardHandler([&] { (this->*fn)(); }, ui::plainError()); });
    };
    on(m_first, &frmnew::cmdFirst_Click);
    on(m_previous, &frmnew::cmdprevious_Click);
    on(m_next, &frmnew::cmdNext_Click);
    on(m_last, &frmnew::cmdlast_Click);
    on(m_showData, &frmnew::CmbShowData_Click);
    // Connected by hand because its notice puts "Error: " before the description, where the other
    // buttons use plainError.
    connect(m_chgPrp, &QAbstractButton::clicked, this, [this] {
        ui::guardHandler([&] { CmdChgPrp_Click(); },
                         [](const vb::VbError &e) {
                             return ui::Notice(QStringLiteral("Error: ") + vb::errorDescription(e));
                         });
    });
    on(m_copy, &frmnew::cmdCopy_Click);
    on(m_print, &frmnew::cmdPaint_Click);
    on(m_save, &frmnew::cmdSave_Click);
    on(m_saveAll, &frmnew::CmdSaveAll_Click);
    on(m_saveAs, &frmnew::cmdSaveAs_Click);
    on(m_close, &frmnew::cmdClose_Click);
    // Esc closes the window when the window itself receives it (the Print button holds the focus at first).
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
    m_print->setFocus();
    resize(1000, 700);
}

void frmnew::showEvent(QShowEvent *event)
{
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. The window then keeps the place the user gave it; only a show made by the
    // program centres it.
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Whole on the screen: no larger than its free area, over the middle of the main window, never past an edge.
    ui::centreOverMainWindow(*this);
}

QPushButton *frmnew::button(const char *name) const
{
    // The lookup goes by object name and by type, so the four paging buttons, which are
    // QToolButtons, are not found here; an unknown name gives null.
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

// Switches back from the interpolator's mode if need be, then starts the build at chart 0 and DAP
// set 0. The state is set before DrawChart reads it, and the signal goes out last, when the editor
// can already find the new current row.
void frmnew::showCharts()
{
    ChartState &s = m_host.state;
    m_interpolator = false;
    // These are the controls showInterpolatorChart hides; both lists must name the same widgets,
    // or one would stay hidden after a change of mode.
    for (QWidget *w : std::initializer_list<QWidget *>{m_label1, m_cmvorn, m_showData, m_chgPrp, m_saveAll, m_saveAs,
                                                       m_first, m_previous, m_next, m_last})
        w->show();
    // The DAP list of this build, whichever set the window showed before.
    m_filling = true;
    m_cmvorn->clear();
    // The entries follow the rows of MtxDAP in order, and cmvorn_Click stores the list position as
    // iGphDAP. Without a two-dimensional matrix the list stays empty and its index is -1.
    if (s.MtxDAP.isArray() && s.MtxDAP.array().rank() == 2) {
        const vb::VArray &dap = s.MtxDAP.array();
        for (int i = dap.lbound(1); i <= dap.ubound(1); ++i)
            m_cmvorn->addItem(dapSetWords(dapSetOfMatrix(dap, i)));
    }
    m_cmvorn->setCurrentIndex(m_cmvorn->count() > 0 ? 0 : -1);
    m_filling = false;
    s.iCrntGph = 0;
    s.iGphDAP = 0;
    m_shownSerial = s.buildSerial;
    setNavigation(true, true);
    paint(DrawChart(s, m_model));
    showMaximized();
    raise();
    activateWindow();
    emit currentChartChanged();
}

// Takes a copy of the caller's model and renders it without touching the host's chart state. With
// m_interpolator set, redraw repeats this model instead of drawing from a build that may have
// nothing to do with it.
void frmnew::showInterpolatorChart(const chart::ChartModel &model)
{
    m_interpolator = true;
    for (QWidget *w : std::initializer_list<QWidget *>{m_label1, m_cmvorn, m_showData, m_chgPrp, m_saveAll, m_saveAs,
                                                       m_first, m_previous, m_next, m_last})
        w->hide();
    m_model = model;
    m_chart->render(m_model);
    m_grid->hide();
    setWindowTitle(QString());
    showMaximized();
    raise();
}

// Carries the outcome of a drawing over to the window: caption, chart, grid, message, and last the
// switch text, which depends on the grid's visibility set before it. An empty caption leaves the
// title as it was.
void frmnew::paint(const DrawOutcome &drawn)
{
    if (!drawn.caption.isEmpty())
        setWindowTitle(drawn.caption);
    // What the steps before a failure set is shown, as the control kept it.
    if (drawn.complete || m_model.seriesCount() > 0)
        m_chart->render(m_model);
    // A drawing that did not complete leaves the grid alone, with the contents and visibility of
    // the drawing before it.
    if (drawn.complete) {
        m_grid->setVisible(drawn.showGrid);
        if (drawn.showGrid) {
            // The order matters: the cells are filled first, the columns are then widened to their
            // text, and the total width is measured from those columns. A total of 700 is cut to
            // 480, while 300 stays 300, so a wide table does not crowd out the chart.
            FnArrToGrid(drawn.grid, m_grid->model(), 0, 0, drawn.headers);
            grid::widenColsToText(*m_grid);
            m_grid->setFixedWidth(std::min(480, grid::widthToShowAllCols(*m_grid, true)));
        }
    }
    // The message comes after the rendering, so whatever part of the chart was drawn is already
    // handed to the view when the box opens.
    if (!drawn.error.isEmpty())
        box(drawn.error);
    // The switch says what pressing it will do with the grid as this drawing left it.
    m_showData->setText(m_grid->isVisible() ? QStringLiteral("Hide Data") : QStringLiteral("Show Data"));
}

void frmnew::redraw()
{
    // The interpolator's chart has no property row to draw from, so its model is simply rendered
    // again.
    if (m_interpolator) {
        m_chart->render(m_model);
        return;
    }
    paint(redrawChart(m_host.state, m_model));
}

QImage frmnew::picture()
{
    return m_chart->picture();
}

// First and Previous share one state, Next and Last the other.
void frmnew::setNavigation(bool firstPrevious, bool nextLast)
{
    m_first->setEnabled(firstPrevious);
    m_previous->setEnabled(firstPrevious);
    m_next->setEnabled(nextLast);
    m_last->setEnabled(nextLast);
}

// Common path of the four paging buttons. A chart can be shown if its index lies within ArrGphData
// and its entry there holds an array; otherwise the user gets a message, nothing is drawn and no
// signal is sent.
void frmnew::navigate(int index)
{
    ChartState &s = m_host.state;
    s.iCrntGph = int16_t(index);
    if (index < 0 || size_t(index) >= s.ArrGphData.size() || !s.ArrGphData[size_t(index)].isArray()) {
        box(QStringLiteral("All the charts are not loaded "));
        return;
    }
    redraw();
    // Sent after the redraw, so the editor reloads from the row of the chart now on display.
    emit currentChartChanged();
}

void frmnew::cmvorn_Click(int index)
{
    // The list is being refilled, or it has no selection; in both cases there is no DAP set to
    // switch to.
    if (m_filling || index < 0)
        return;
    // The chart number stays the same and only the DAP set changes, so currentChartChanged is not
    // emitted.
    m_host.state.iGphDAP = int16_t(index);
    redraw();
}

void frmnew::cmdFirst_Click()
{
    // At chart 0 the user is told so, and First and Previous go grey; the Next pair keeps the
    // state it had.
    if (m_host.state.iCrntGph == 0) {
        box(QStringLiteral("Begin Of Charts"));
        setNavigation(false, m_next->isEnabled());
        return;
    }
    navigate(0);
    setNavigation(false, true);
}

void frmnew::cmdprevious_Click()
{
    if (m_host.state.iCrntGph == 0) {
        box(QStringLiteral("Begin Of Charts"));
        setNavigation(false, m_next->isEnabled());
        return;
    }
    // Stepping from chart 1 to chart 0 leaves all four buttons enabled. The press after that finds
    // iCrntGph at 0, shows the message and greys the pair.
    navigate(m_host.state.iCrntGph - 1);
    setNavigation(true, true);
}

void frmnew::cmdNext_Click()
{
    const ChartState &s = m_host.state;
    // The last chart has the index iGphLnCnt - 2. With iGphLnCnt at 5 the charts are 0 to 3: from
    // 2 the step to 3 is made, and at 3 the test 3 >= 3 brings the message.
    if (s.iCrntGph >= s.iGphLnCnt - 2) {
        box(QStringLiteral("End Of Charts"));
        setNavigation(m_first->isEnabled(), false);
        return;
    }
    navigate(s.iCrntGph + 1);
    setNavigation(true, true);
}

void frmnew::cmdlast_Click()
{
    navigate(m_host.state.iGphLnCnt - 2);
    setNavigation(true, false);
}

void frmnew::CmbShowData_Click()
{
    ChartState &s = m_host.state;
    // The switch follows the chart's own setting, so a chart whose grid is shown is hidden by the first press.
    vb::Variant &show = s.propertyRef(s.iCrntGph, prp::PrpShowData);
    // Only the text "True" counts as shown; an empty value or one of another type counts as
    // hidden, and the press turns it into "True".
    const bool shown = show.isString() && show.toString() == QLatin1String("True");
    show = vb::Variant(shown ? QStringLiteral("False") : QStringLiteral("True"));
    redraw();
}

void frmnew::CmdChgPrp_Click()
{
    // One editor serves the window until closeEvent deletes it; m_editor is a QPointer and turns
    // null by itself at that moment, so the next press builds a new one.
    if (!m_editor) {
        m_editor = new frmChgPrpty(*this);
        ui::giveWindowRules(m_editor);
    }
    // An editor already on the screen is raised where it stands, not moved.
    if (!m_editor->isVisible())
        ui::placeOverMainWindow(m_editor);
    m_editor->show();
    m_editor->raise();
}

frmChgPrpty *frmnew::editor() const
{
    // Null before the editor is first opened and after the window was closed.
    return m_editor.data();
}

void frmnew::showEditorAgain()
{
    // Brings an existing editor back to the front after a message or a dialogue; it does not
    // create one.
    if (m_editor) {
        m_editor->show();
        m_editor->raise();
    }
}

void frmnew::cmdCopy_Click()
{
    ui::clipboard().setImage(picture());
    box(QStringLiteral("Chart is Copied into the clipboard"));
    showEditorAgain();
}

void frmnew::cmdPaint_Click()
{
    showEditorAgain();
    const QImage img = picture();
    // The picture is on the clipboard before the printer is tried, so a failed print still leaves
    // it there.
    ui::clipboard().setImage(img);
    try {
        ui::Printer &p = ui::printer();
        p.paintPictureWithin(img, 10, 10);
        p.endDoc();
    } catch (const vb::VbError &e) {
        // Only a missing printer is reported as one; anything else says what it was.
        box(e.number() == 482 ? QStringLiteral("Printer is not attached") : vb::errorDescription(e), ui::vbInformation);
    }
}

QString frmnew::currentFolder() const
{
    const ComputeSession &s = *m_host.env.session;
    const ChartLevel level = m_host.state.level;
    // The study id kept with the charts takes precedence; the session's study is asked only when
    // that id is empty.
    const QString study = m_host.state.sBDSId.isEmpty() ? s.study->sBDSId : m_host.state.sBDSId;
    return chartFolder(*s.settings, study, pictureFolderWord(level));
}

// Saves the chart under its title in the current folder. The result false has two meanings that
// failure tells apart: it stays empty when the user declined to replace a file and holds a text
// when the writing failed. The pointer must not be null, and quiet drops the success message but
// not the question about replacing.
bool frmnew::saveCurrent(bool quiet, QString *failure)
{
    const QString title = m_model.title.text;
    const QString folder = currentFolder();
    const QString path = QDir(folder).filePath(safeFileName(title) + QStringLiteral(".wmf"));
    // The second button, Cancel, is the default, so a hasty Enter keeps the old file. Two charts
    // whose titles give the same file name also meet here, the second asking to replace the first.
    if (QFileInfo::exists(path)
        && ui::prompter().msgBox(title + QStringLiteral("Already exists Do You want to replace "),
                                 ui::vbOKCancel + ui::vbDefaultButton2)
               != ui::vbOK)
        return false;
    const QImage img = picture();
    ui::clipboard().setImage(img);
    QString why;
    // The picture is written only once the folder exists. Both steps put their reason into why,
    // and an empty result from savePicture means that nothing was saved.
    if (!makeFolder(folder, &why) || chart::savePicture(img, path, chart::PictureKind::Wmf, &why).isEmpty()) {
        *failure = QStringLiteral("The chart \"%1\" could not be saved: %2").arg(title, why);
        return false;
    }
    if (!quiet)
        box(QStringLiteral("The Current Mschart is saved in the following path: ") + QDir::toNativeSeparators(path));
    return true;
}

void frmnew::cmdSave_Click()
{
    QString failure;
    // The result is not needed: a declined replacement calls for no message, and a failed write
    // shows in the text.
    saveCurrent(false, &failure);
    if (!failure.isEmpty())
        box(failure, ui::vbExclamation);
    showEditorAgain();
}

// Saves each chart by making it the current one in turn, because the picture is taken from the
// view and title and folder from the current state. Failures are collected and reported together
// at the end.
void frmnew::CmdSaveAll_Click()
{
    ChartState &s = m_host.state;
    const int16_t current = s.iCrntGph;
    QStringList failures;
    for (int k = 0; k <= s.iGphLnCnt - 2; ++k) {
        s.iCrntGph = int16_t(k);
        // redrawChart is called directly, not through redraw, because the outcome decides whether
        // there is a chart to save.
        const DrawOutcome drawn = redrawChart(s, m_model);
        paint(drawn);
        if (!drawn.complete) {
            // Charts are numbered from 1 for the user, so index 2 is reported as chart 3.
            failures << QStringLiteral("chart %1: %2").arg(k + 1).arg(drawn.error);
            continue;
        }
        QString failure;
        saveCurrent(true, &failure);
        if (!failure.isEmpty())
            failures << failure;
    }
    // The chart the user was looking at comes back. No signal is sent, as the editor was not told
    // of the charts in between either.
    s.iCrntGph = current;
    redraw();
    if (!failures.isEmpty())
        box(QStringLiteral("These charts were not saved:\n") + failures.join(QLatin1Char('\n')), ui::vbExclamation);
    box(QStringLiteral("All the Graphs are Stored in the  Directory: ") + QDir::toNativeSeparators(currentFolder())
        + QStringLiteral("  with the Graph title as the name of the file"));
}

void frmnew::cmdSaveAs_Click()
{
    ui::FileDialogRequest req;
    req.filter = chart::pictureFileFilter();
    req.initialDir = saveDialogFolder(*m_host.env.session->settings);
    const ui::FileDialogResult chosen = ui::prompter().getSaveFileName(req);
    if (!chosen.cancelled && !chosen.fileName.isEmpty()) {
        // The name is checked before the clipboard is touched, so a refused name, like a cancelled
        // dialogue, leaves the clipboard's contents alone.
        if (const QString refusal = chart::pictureNameRefusal(chosen.fileName); !refusal.isEmpty()) {
            box(refusal, ui::vbExclamation);
            showEditorAgain();
            return;
        }
        ui::clipboard().clear();
        const QImage img = picture();
        ui::clipboard().setImage(img);
        QString why;
        // The file type picked in the dialogue is passed along as the picture kind; an empty name
        // in return means failure, with the reason in why.
        const QString written = chart::savePicture(img, chosen.fileName, chart::pictureKindOfEntry(chosen.filterIndex),
                                                   &why);
        if (written.isEmpty())
            box(QStringLiteral("The chart could not be saved: ") + why, ui::vbExclamation);
        else
            box(QStringLiteral("Saved Sucessfully"));
    }
    showEditorAgain();
}

void frmnew::cmdClose_Click()
{
    close();
}

void frmnew::closeEvent(QCloseEvent *event)
{
    // The editor holds a reference to this window and must not stay open without it. Deleting it
    // also clears the QPointer.
    if (m_editor) {
        m_editor->close();
        delete m_editor.data();
    }
    m_host.state.vChartSize = 6415;
    QWidget::closeEvent(event);
}

} // namespace vorn::charts
