// The dictionary editor window: opening and loading, the tabs, Update Memory, Reset, Append, OK and Close.
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/ui/ScreenFit.h"
#include "dictionary/FRMBULDMAINCLDICParts.h"
#include "dictionary/SequelaMap.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "util/mnupopup.h"
#include <algorithm>
#include <QShowEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace vorn {

using dict::Level;
using dicteditor::codeOf;
using dicteditor::showRows;
using grid::FlexGrid;

namespace {

// Runs the editor window over one in-memory dictionary, loaded when the window is built. Typed
// text first lives in a grid and marks its tab in m_dirty; Update Memory carries it into dict,
// which sets bMemChanged, and Append writes it to the database. The sequela tab, index 4, skips
// the memory step and saves straight to the database. Changing tabs, OK and closing rely on these
// two kinds of flag to know whether work would be lost, so code that stores or drops edits must
// keep them right.
const QString kNoDb = QStringLiteral("No study database is open");

// The Append progress on the window's label and bar.
class AppendProgress : public ui::Progress
{
public:
    // The label and bar are borrowed from the window; appendHierarchy makes this object on its
    // stack for a single run.
    AppendProgress(QLabel *label, QProgressBar *bar) : m_label(label), m_bar(bar) {}
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    void setValue(int value) override { m_bar->setValue(value); }
    void setText(const QString &text) override { m_label->setText(text); }
    void setShown(bool on) override
    {
        m_label->setVisible(on);
        m_bar->setVisible(on);
    }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};

} // namespace

// The controls must be built before the calls that follow, which use them. env is moved from, so
// the body has to reach the database through m_env.
FRMBULDMAINCLDIC::FRMBULDMAINCLDIC(DictionaryEnv env, QWidget *parent)
    : QWidget(parent, Qt::Window), m_env(std::move(env))
{
    setObjectName(QStringLiteral("FRMBULDMAINCLDIC"));
    setWindowTitle(QStringLiteral("Build dictionary of Cause of Burden and their Hierarchy"));
    buildControls();
    ui::KeyPreview::closeOnEscape(this); // from any control; an open edit keeps its Esc
    // Closing with edits typed on a tab or taken into memory and not stored asks once.
    ui::declareTypedWork(this, [this] {
        return dict.bMemChanged || std::find(m_dirty.begin(), m_dirty.end(), true) != m_dirty.end();
    });
    ui::guardHandler(
        [&] {
            // With no database open the load is skipped, but the grids are still formatted and
            // show the empty dictionary.
            if (db::Database *db = database())
                dict::loadDictionary(*db, dict);
            FormatDctGrids();
            showGroups();
        },
        ui::plainError());
    refreshButtons();
    if (mnupopup *menus = popupMenus()) {
        for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlxSequelaDct}) {
            // The handler is kept by the menu object and could be called after this window is
            // gone. The QPointer turns null then, and g is used only while the window still
            // exists.
            QPointer<FRMBULDMAINCLDIC> self(this);
            menus->setDelRowHandler(g->objectName(), [self, g](int keyCode, int shift) {
                if (self)
                    self->gridKeyDown(g, keyCode, shift);
            });
        }
    }
}

// Puts empty handlers under the same grid names the constructor registered; the two lists of grids
// must stay alike.
FRMBULDMAINCLDIC::~FRMBULDMAINCLDIC()
{
    if (mnupopup *menus = popupMenus())
        for (FlexGrid *g : {MsbdmGrps, MSFlexsubgrps, MSFlexbdmclstr, MSFlxSequelaDct})
            menus->setDelRowHandler(g->objectName(), {});
}

void FRMBULDMAINCLDIC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not move a window the user has placed.
    if (!event->spontaneous())
        // Centred on the main window, as it opens, but never past the edges of the screen: a small screen gets a
        // smaller window (down to what its controls need), title bar included.
        ui::centreOverMainWindow(*this);
}

// Asked afresh on each call, so the editor follows a study being opened or closed. The result may
// be null, and callers have to test it.
db::Database *FRMBULDMAINCLDIC::database() const
{
    return m_env.database ? m_env.database() : nullptr;
}

// ---- tabs

void FRMBULDMAINCLDIC::SSTab1_Click(int tab)
{
    // Putting the index back below makes the tab widget signal a change again; the flag makes that
    // nested call return at once.
    if (m_switching)
        return;
    // A call with the current tab asks nothing, which lets cmdApply_Click use this method to
    // redraw the tab.
    if (tab != m_tab && !confirmDiscard(m_tab)) {
        m_switching = true;
        SSTab1->setCurrentIndex(m_tab);
        m_switching = false;
        return;
    }
    setDirty(m_tab, false);
    m_tab = tab;
    txtGrid->hide();
    // Each item shows code and description but carries the bare code as its data. With no groups
    // nothing is chosen, so each case has to empty its own grid.
    auto fillGroups = [&](QComboBox *c) {
        c->clear();
        for (const dict::DictRow &r : dict.ArrGrps)
            c->addItem(r.code + QStringLiteral("  ") + dict::GetGrpStr(dict, r.code), r.code);
        if (c->count() > 0)
            choose(c, 0);
    };
    switch (tab) {
    case 0: showGroups(); break;
    case 1:
        fillGroups(CombGrpCod);
        if (CombGrpCod->count() == 0)
            showRows(MSFlexsubgrps, {});
        break;
    case 2:
        // Emptied first, so that with no groups the picker does not keep subgroups from an earlier
        // visit.
        CmbSubGrpCod->clear();
        fillGroups(cmbGrpcod);
        if (cmbGrpcod->count() == 0)
            showRows(MSFlexbdmclstr, {});
        break;
    case 3:
        cmbSgrpcode->clear();
        cmbclstrcode->clear();
        fillGroups(cmbgrpcode);
        // Row 0 is the heading, so one row means no data.
        if (cmbgrpcode->count() == 0)
            MSFlexsgrptab->model().setRows(1);
        break;
    case 4: showSequelae(); break;
    default: break;
    }
    refreshButtons();
}

void FRMBULDMAINCLDIC::showGroups()
{
    showRows(MsbdmGrps, dict.ArrGrps);
    setDirty(0, false);
}

void FRMBULDMAINCLDIC::refreshButtons()
{
    cmd_Commit->setEnabled(m_tab != 4);
    cmd_Reset->setEnabled(m_tab != 4);
    // Append stays enabled on the sequela tab; elsewhere it needs changes in memory or unsaved
    // typing on the shown tab.
    cmdApply->setEnabled(m_tab == 4 || dict.bMemChanged || m_dirty[size_t(m_tab)]);
}

void FRMBULDMAINCLDIC::setDirty(int tab, bool on)
{
    m_dirty[size_t(tab)] = on;
    // cmdApply is null until the controls are built; a call before that only records the flag.
    if (cmdApply)
        refreshButtons();
}

// Returns true when the tab may be left. The flag is not cleared here, which is up to the caller,
// and No is the default button, so pressing Enter keeps the edits.
bool FRMBULDMAINCLDIC::confirmDiscard(int tab)
{
    if (!m_dirty[size_t(tab)])
        return true;
    return ui::prompter().msgBox(QStringLiteral("The changes typed on this tab are not in memory yet (Update Memory "
                                                "takes them in). Do you want to discard them?"),
                                 ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("VORN"))
           == ui::vbYes;
}

// ---- Update Memory, Reset, Append, OK, Close

dict::Level FRMBULDMAINCLDIC::levelOf(const FlexGrid *g) const
{
    if (g == MsbdmGrps)
        return Level::Group;
    if (g == MSFlexsubgrps)
        return Level::Subgroup;
    if (g == MSFlexbdmclstr)
        return Level::Cluster;
    if (g == MSFlexsgrptab)
        return Level::Cause;
    return Level::Sequela;
}

// Relies on the values of Level following the tab order from 0; takeIntoMemory makes the same
// conversion the other way round.
int FRMBULDMAINCLDIC::tabOf(const FlexGrid *g) const
{
    return int(levelOf(g));
}

std::vector<dict::GridRow> FRMBULDMAINCLDIC::gridRows(FlexGrid *g, Level level) const
{
    const auto &m = g->model();
    std::vector<dict::GridRow> rows;
    const int codeCol = dicteditor::codeColumn(level);
    // Starts below the heading and keeps blank rows, so entry i is grid row i + 1. The row numbers
    // in refusals depend on this.
    for (int r = 1; r < m.rows(); ++r)
        rows.push_back({m.textMatrix(r, codeCol), m.textMatrix(r, codeCol + 1),
                        level == Level::Cause ? m.textMatrix(r, 2) : QString()});
    return rows;
}

bool FRMBULDMAINCLDIC::takeIntoMemory(int tab)
{
    // The sequela tab has nothing to take into memory and counts as done.
    if (tab < 0 || tab > 3)
        return true;
    // Pointers to members rather than to grids, so the one static table serves every instance of
    // the window.
    static FlexGrid *FRMBULDMAINCLDIC::*const grids[] = {&FRMBULDMAINCLDIC::MsbdmGrps, &FRMBULDMAINCLDIC::MSFlexsubgrps,
                                                         &FRMBULDMAINCLDIC::MSFlexbdmclstr,
                                                         &FRMBULDMAINCLDIC::MSFlexsgrptab};
    FlexGrid *g = this->*grids[tab];
    const Level level = Level(tab);
    const QString parent = tab == 1 ? codeOf(CombGrpCod, 1) : tab == 2 ? codeOf(CmbSubGrpCod, 2) : QString();
    const dict::EditOutcome o = dict::updateMemory(dict, level, gridRows(g, level), parent);
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly + ui::vbInformation);
        // Selects the refused row; the typed text and the dirty flag stay for correction.
        g->model().setRow(o.row);
        g->setFocus();
        return false;
    }
    setDirty(tab, false);
    return true;
}

void FRMBULDMAINCLDIC::cmd_Commit_Click()
{
    if (takeIntoMemory(m_tab))
        refreshButtons();
}

// Tab 0 is redrawn from memory. The others reload their level when a database is open, then run
// the handler of their lowest picker. bMemChanged is left alone, since other levels may still hold
// unwritten changes.
void FRMBULDMAINCLDIC::cmd_Reset_Click()
{
    db::Database *db = database();
    switch (m_tab) {
    case 0: showGroups(); break;
    case 1:
        if (db)
            dict.ArrSGrps = dict::loadLevel(*db, Level::Subgroup);
        setDirty(1, false);
        CombGrpCod_Click();
        break;
    case 2:
        if (db)
            dict.ArrClstrs = dict::loadLevel(*db, Level::Cluster);
        setDirty(2, false);
        cmbGrpcod_Click();
        break;
    case 3:
        // Without this, causes already taken into memory would still be written by the next
        // Append.
        dict.ArrCobEdit.clear();
        if (db)
            dict.ArrCob = dict::loadLevel(*db, Level::Cause);
        setDirty(3, false);
        cmbclstrcode_Click();
        break;
    default: break;
    }
    refreshButtons();
}

bool FRMBULDMAINCLDIC::appendHierarchy()
{
    db::Database *db = database();
    if (!db) {
        ui::prompter().msgBox(kNoDb, ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    AppendProgress progress(lblpstat, Pbar);
    const dict::EditOutcome o = dict::appendDictionary(*db, dict, &progress);
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly);
        return false;
    }
    return true;
}

bool FRMBULDMAINCLDIC::saveSequelae()
{
    db::Database *db = database();
    if (!db) {
        ui::prompter().msgBox(kNoDb, ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    // Noted before the save, so that the map shown afterwards belongs to the sequela that was
    // selected.
    const int current = MSFlxSequelaDct->model().row();
    const dict::EditOutcome o = dict::SaveSqlaDct(*db, gridRows(MSFlxSequelaDct, Level::Sequela));
    if (!o.ok) {
        ui::prompter().msgBox(o.message, ui::vbOKOnly + ui::vbInformation);
        MSFlxSequelaDct->model().setRow(o.row);
        MSFlxSequelaDct->setFocus();
        return false;
    }
    setDirty(4, false);
    dict.ArrSqla = dict::loadLevel(*db, Level::Sequela);
    DisplaySlctSqlaMap(MSFlxSequelaDct->model().textMatrix(current, 1));
    ui::prompter().msgBox(QStringLiteral("The Sequela has been updated "), ui::vbOKOnly + ui::vbInformation);
    return true;
}

void FRMBULDMAINCLDIC::cmdApply_Click()
{
    if (m_tab == 4) {
        if (m_dirty[4] && !saveSequelae())
            return;
    } else if (!takeIntoMemory(m_tab)) {
        return;
    }
    // Whatever tab is shown, every level memory holds goes to the database.
    const bool appending = dict.bMemChanged;
    // appending was read beforehand because a successful append clears bMemChanged, while the
    // closing message still needs the answer.
    if (appending && !appendHierarchy())
        return;
    if (m_tab != 4) {
        // Cleared before the redraw, which fills the tab from the reloaded lists and sets its
        // group picker to the first entry.
        m_dirty.fill(false);
        SSTab1_Click(m_tab);
    }
    refreshButtons();
    if (appending)
        ui::prompter().msgBox(QStringLiteral("The dictionary changes are appended to the database."),
                              ui::vbOKOnly + ui::vbInformation);
}

void FRMBULDMAINCLDIC::cmd_ok_Click()
{
    if (dict.bMemChanged || m_dirty[size_t(m_tab)]) {
        cmdApply_Click();
        // cmdApply_Click returns no result, so success is read from the flags: if either is still
        // set, something was not stored.
        if (dict.bMemChanged || m_dirty[size_t(m_tab)])
            return; // the write failed or was refused: stay open with the changes
    }
    m_dirty.fill(false);
    close();
}

void FRMBULDMAINCLDIC::cmdCancel_Click()
{
    // Nothing is asked here; the typed-work test declared in the constructor covers every way of
    // closing.
    close();
}

} // namespace vorn
