// DEFINESTUDY1: the Study Setup window's frame: loading, the tab strip, closing and the Apply of the tab in view.
#include "study/DEFINESTUDY1.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "setup/SetupFile.h"
#include "study/AggregationScheme.h"
#include "study/DapSets.h"
#include "study/StudyRecords.h"
#include "study/StudySetupShow.h"
#include "util/TextLists.h"
#include "util/mnupopup.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace vorn {

// ====================================================================== loading

DEFINESTUDY1::DEFINESTUDY1(StudySetupEnv env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("DEFINESTUDY1"));
    setWindowTitle(QStringLiteral("Define Study"));
    resize(ui::twipsToPixels(11800, 7400));
    // The controls must exist before anything below, which hands out lstYear and works on the tabs
    // and grids.
    buildControls();
    // The window sees every key first: Esc closes it from any tab, except in the dropped year list, which hides.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Controls, {lstYear});

    ui::guardHandler(
        [this] {
            // Centred over the main window.
            if (QWidget *m = ui::mainWindow()) {
                // Half of the difference in size is added to the main window's corner: at x = 100
                // with a width of 1600, a window 800 wide goes to 100 + 800 / 2 = 500.
                const QRect r = m->geometry();
                move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
            }
            dbgrid2->hide();
            SSTabDstudy->setCurrentIndex(0);
            setupState.iApplyTab = 0;
            // The cause and sequela tabs open only when their dictionary tables hold rows. For a
            // new database applyCommonEnd opens them later.
            SSTabDstudy->setTabEnabled(3, tableHasRows(m_env.db.dbMain, QStringLiteral("_DctBDM")));
            SSTabDstudy->setTabEnabled(4, tableHasRows(m_env.db.dbMain, QStringLiteral("_DctBDMSqla")));
            grid::layOutColumns(MsflxdtCobcd->model(), sequelaCauseColumns());
            for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
                layoutAgeGrid(g->model());
            if (m_env.db.bNewDB) {
                // The first study of a new database is always made current.
                chkcurstud->setChecked(true);
                chkcurstud->setEnabled(false);
            }
            // Keeps the first tab change from asking about changes to apply; SSTabDstudy_Click
            // clears the flag once that change is through.
            setupState.bJustLoaded = true;
        },
        ui::numberedError());

    // Without a menu window neither the preset signal nor the row deletion is hooked up; the rest
    // of the window works without them.
    if (mnupopup *menus = popupMenus()) {
        connect(menus, &mnupopup::ageGroupPresetApplied, this,
                [this](grid::FlexGrid *g, const QString &name) { ageGroupPresetApplied(g, name); });
        menus->setDelRowHandler(QStringLiteral("RPTGRID"), [this](int keyCode, int shift) {
            int k = keyCode;
            rptGrid_KeyDown(k, shift);
        });
    }
    // What is typed and not applied is asked about once at closing; a new database's first study without its
    // minimum asks its own question there.
    ui::watchTypedWork(this, [this] { return m_env.db.bNewDB && !FnChkMinStdParameter(); });
}

// The handler set in the constructor captures this window and would be called on a destroyed
// object if it stayed behind. The signal connection needs no such step: Qt drops it together with
// its receiver.
DEFINESTUDY1::~DEFINESTUDY1()
{
    // Only a loaded menu window holds the handler; none is made now (the program may be closing its windows).
    if (auto *menus = qobject_cast<mnupopup *>(ui::forms().loaded(QString::fromLatin1(kMnupopupForm))))
        menus->setDelRowHandler(QStringLiteral("RPTGRID"), {});
}

ui::ErrorFormatter DEFINESTUDY1::handlerError()
{
    return ui::numberedError(QString::fromLatin1(kDefinestudyTitle));
}

// The option's signals are blocked while it is checked, so the handler does not run a second time
// through them. The direct call makes it run even when the option was checked already, which a
// change signal would not do. The earlier blocking state is put back, not simply switched off.
void DEFINESTUDY1::selectOption(QRadioButton *option, void (DEFINESTUDY1::*handler)())
{
    // Selecting an option runs its handler, as setting its value did.
    const bool blocked = option->blockSignals(true);
    option->setChecked(true);
    option->blockSignals(blocked);
    (this->*handler)();
}

// What the writing has to tell is shown here and no result is returned, so the callers carry on in
// either case.
void DEFINESTUDY1::writeSetupFile()
{
    const WriteResult r = Write_To_Vorn_Stp(m_env.settings);
    ui::showNotices(r.notices);
}

// ====================================================================== frame

void DEFINESTUDY1::showEvent(QShowEvent *event)
{
    // The base class comes first, then the activation, which runs again each time the window is
    // shown.
    QDialog::showEvent(event);
    Form_Activate();
}

void DEFINESTUDY1::Form_Activate()
{
    // The handlers run below can show messages and so let further events in; the flag keeps a
    // second activation from starting inside the first. It is reset outside the guarded block, so
    // an error handled there does not lock later activations out.
    if (m_activating)
        return;
    m_activating = true;
    ui::guardHandler(
        [this] {
            StudyRow row;
            db::Database &db = m_env.db.dbMain;
            // The open test stands first, so no query is made on a closed database.
            const bool any = db.isOpen() && (currentStudyRow(db, row) || !FnStudyNotInDB(db, QString()));
            if (any)
                selectOption(OPTEXSTD, &DEFINESTUDY1::OpTEXSTD_Click);
            else
                selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
            SetAgeGrpHeaders();
            chkcurstud->setEnabled(false);
            // The list must be filled before markDapSet can mark the sets of the context in it.
            filbuildandaddldap();
            markDapSet(flexBuiltInDAP->model(), m_env.ctx.MtxDAP);
        },
        ui::plainError());
    m_activating = false;
}

void DEFINESTUDY1::SSTabDstudy_Click(int previousTab)
{
    // The widget already shows the new tab here, while previousTab is the one left. The tab left
    // is settled first, with its resources released and its changes asked about, and then the new
    // one is loaded.
    const int t = SSTabDstudy->currentIndex();
    ui::guardHandler(
        [&] {
            // Data3 is held open for the cause tab alone and is released as soon as any other tab
            // comes into view.
            if (t != 3 && setupState.bCauseDbOpen) {
                Data3->release();
                setupState.bCauseDbOpen = false;
            }
            if (t == 4) {
                LstSqlacd->show();
                cmdApply->setEnabled(false);
                // clear() takes the column headings with it, so the columns are laid out again
                // after it.
                grid::FlexGridModel &m = MsflxdtCobcd->model();
                m.clear();
                m.setRows(1);
                grid::layOutColumns(m, sequelaCauseColumns());
                for (QPushButton *b : {CmdMvfst, CmdPrerec, Cmdrec, CmdLastrec})
                    b->setEnabled(true);
                // The list is filled before its click handler runs, which then shows the entry for
                // the list as it now stands.
                ListFill();
                LstSqlacd_Click();
            } else {
                setupState.bSqlaRsOpen = false;
                cmdApply->setEnabled(true);
            }
            // applyTab goes by iApplyTab, not by the tab in view. It has to name the tab left for
            // as long as the question below may apply that tab's work.
            setupState.iApplyTab = previousTab;
            // Work typed on the tab left is asked about here: the tab shows afresh when it comes back.
            if (ui::holdsTypedWork(this) && previousTab >= 0 && previousTab <= 3)
                setupState.bPendingChanges = true;
            ui::holdTypedWork(this, false);
            // The range test also covers the index into applied[] below: a previousTab of -1 or of
            // the sequela tab, 4, stays out.
            if (!setupState.bJustLoaded && previousTab >= 0 && previousTab <= 3 && setupState.bPendingChanges) {
                setupState.bPendingChanges = false;
                if (ui::prompter().msgBox(QStringLiteral("              Apply Changes"), ui::vbYesNo,
                                          QStringLiteral("VORN"))
                    == ui::vbYes) {
                    // The four marks stand in tab order, so that previousTab picks its own. A tab
                    // that has been applied since it was opened is not applied a second time.
                    const bool applied[4] = {setupState.bStudyTabApplied, setupState.bAgeTabApplied,
                                             setupState.bSchemeTabApplied, setupState.bCauseTabApplied};
                    if (!applied[previousTab])
                        CmdApply_Click();
                }
            }
            // From here on Apply means the tab now in view, and each tab starts with its applied
            // mark cleared.
            setupState.iApplyTab = t;
            setupState.bJustLoaded = false;
            switch (t) {
            case 0:
                setupState.bStudyTabApplied = false;
                {
                    // The study is looked up afresh on every return, since an Apply may have made
                    // another one current in the meantime.
                    StudyRow row;
                    if (currentStudyRow(m_env.db.dbMain, row))
                        selectOption(OPTEXSTD, &DEFINESTUDY1::OpTEXSTD_Click);
                    else
                        selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
                }
                break;
            case 1:
                // A mark left from an earlier visit would make applyAgeTab ask about a
                // redefinition that was not begun this time.
                setupState.BRemoveRow = false;
                setupState.bAgeTabApplied = false;
                // clear() empties the header row too, so SetAgeGrpHeaders has to follow it.
                rptgrid->model().clear();
                rptgrid->model().setRows(2);
                SetAgeGrpHeaders();
                txtStudTitle->setEnabled(false);
                txtstudid->setEnabled(false);
                selectOption(OPTDISPEXISAGDFN, &DEFINESTUDY1::OPTDISPEXISAGDFN_Click);
                break;
            case 2:
                setupState.bSchemeTabApplied = false;
                selectOption(optDispExst, &DEFINESTUDY1::optDispExst_Click);
                CMBPAGSCH->hide();
                break;
            case 3:
                txtcstudy->setEnabled(false);
                setupState.bCauseTabApplied = false;
                bindCauseGrid();
                break;
            default: break;
            }
        },
        [t](const vb::VbError &e) {
            // Number and description stand together without a space: error 13, "Type mismatch", on
            // tab 2 reads "13Type mismatch in tab 2".
            return ui::Notice{QString::number(e.number()) + e.description() + QStringLiteral(" in tab ")
                                  + QString::number(t),
                              ui::Severity::Plain,
                              {}};
        });
}

void DEFINESTUDY1::cmdCancel_Click()
{
    // Only the marks are reset; what an earlier Apply has stored stays stored. The questions on
    // leaving are left to closeEvent.
    setupState.bStudyTabApplied = setupState.bAgeTabApplied = setupState.bSchemeTabApplied = setupState.bCauseTabApplied
        = false;
    close();
}

// The dialog's own reject() would hide the window without a close event. Going through close()
// brings Esc to the same questions in closeEvent as the other ways out.
void DEFINESTUDY1::reject()
{
    close();
}

bool DEFINESTUDY1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (watched == lstYear) {
            // The dropped year list sees each key first. Enter and Esc end here, so they reach
            // neither the list nor the dialog; other keys go on to the list as well.
            const int code = ui::keyCodeOf(ke->key(), ke->modifiers());
            lstYear_KeyDown(code, ui::shiftStateOf(ke->modifiers()));
            return code == ui::key::Return || code == ui::key::Escape;
        }
        // Only what types reaches the boxes' rules: Tab moves on, Ctrl+A selects, as in any box.
        const QString t = ke->text();
        // A key types when it is Backspace or gives a character from 32 up, other than 127,
        // without Ctrl or Alt. "7" has the code 55 and passes; Tab, with 9, does not.
        const bool types = ke->key() == Qt::Key_Backspace
                           || (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127
                               && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (types && (watched == txtstdid || watched == txtryear || watched == txtstdtitle)) {
            // The box's handler gets the character code in k and refuses the key by setting it to
            // 0.
            int k = t.isEmpty() ? ui::key::Back : t.at(0).unicode();
            if (ke->key() == Qt::Key_Backspace)
                k = ui::key::Back;
            if (watched == txtstdid)
                txtstdid_KeyPress(k);
            else if (watched == txtryear)
                txtryear_KeyPress(k);
            else
                txtstdtitle_KeyPress(k);
            // True swallows the key, so a refused character does not get into the box; any other
            // code lets the box handle the key itself.
            return k == 0;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The focus events are acted on but not swallowed: they run on to the last line, so the
        // boxes still get them.
        if (watched == txtstdid)
            txtstdid_LostFocus();
        else if (watched == txtryear)
            txtryear_LostFocus();
        else if (watched == txtstdtitle)
            txtstdtitle_LostFocus();
        else if (watched == Txtpagsch)
            Txtpagsch_LostFocus();
        else if (watched == chkcurstud)
            chk->setFrameShape(QFrame::NoFrame);
    } else if (event->type() == QEvent::FocusIn && watched == chkcurstud) {
        // The frame around the tick box shows that it has the focus; losing the focus takes it
        // away again.
        chk->setFrameShape(QFrame::Box);
    }
    return QDialog::eventFilter(watched, event);
}

void DEFINESTUDY1::closeEvent(QCloseEvent *event)
{
    // A return inside the guarded block leaves the block and not this method, so the decision is
    // carried out through these two variables and acted on below.
    bool keepOpen = false;
    // An abandoned new database takes its study with it: the inputs window names the study in force.
    bool abandoned = false;
    ui::guardHandler(
        [&] {
            // Asked only while a new database lacks its minimum. After a Yes the database still
            // counts as new, so the next attempt to close asks again.
            if (m_env.db.bNewDB && !FnChkMinStdParameter()) {
                const QString text
                    = QStringLiteral("You have not entered the minimum parameters required to conduct a study")
                      + QStringLiteral("\r") + QString(42, u' ') + QStringLiteral("Do you want to do it now?")
                      + QStringLiteral("\r")
                      + QStringLiteral(
                          "Click YES to continue with the study or NO to cancel the study and delete the database");
                if (ui::prompter().msgBox(text, ui::vbYesNo + ui::vbExclamation,
                                          QStringLiteral("Insufficient information to create new database"))
                    == ui::vbYes) {
                    keepOpen = true;
                    return;
                }
                // The window's own hold on the data is given up before the hook takes the database
                // away.
                Data3->release();
                setupState.bCauseDbOpen = false;
                // A failed step of the abandon keeps the window, and the new database, as they are.
                if (m_env.hooks.abandonNewDatabase && !m_env.hooks.abandonNewDatabase()) {
                    keepOpen = true;
                    return;
                }
                abandoned = true;
            }
            // The window is now certain to close, so the states that concern an unfinished
            // database or unapplied work are dropped.
            m_env.db.bNewDB = false;
            setupState.bPendingChanges = false;
            setupState.sTxtNameforInputs = abandoned ? QString() : txtstdtitle->text();
            // A study added here without "Mark as Current" was worked on inside this window only: the program
            // goes back to the current study, its context loaded again and its title on the inputs.
            StudyRow current;
            // The abandoned case is tested first, so the database just given up is not queried.
            // Identifiers are compared without regard to case, so "abc" and "ABC" count as the
            // same study and nothing is loaded again.
            if (!abandoned && m_env.db.dbMain.isOpen() && currentStudyRow(m_env.db.dbMain, current)
                && m_env.ctx.sBDSId.compare(current.id, Qt::CaseInsensitive) != 0) {
                setupState.sTxtNameforInputs = current.title;
                if (m_env.hooks.armInitialiser)
                    m_env.hooks.armInitialiser();
            }
            // An abandoned database passes an empty name on, which takes the title of the lost
            // study off the inputs.
            if (m_env.hooks.setNameForInputs)
                m_env.hooks.setNameForInputs(setupState.sTxtNameforInputs);
        },
        ui::numberedError());
    // An ignored close event leaves the window open with everything typed in it.
    if (keepOpen) {
        event->ignore();
        return;
    }
    // Not the dialog's own close handling: it would go through reject() and close again.
    event->accept();
    QWidget::closeEvent(event);
}

// Judges what stands in the boxes and grids, not what is stored, and changes nothing. Each of the
// three age sets needs at least two entries: a grid with one age and four empty rows does not
// pass.
bool DEFINESTUDY1::FnChkMinStdParameter()
{
    if (txtstdid->text().isEmpty() || txtryear->text().isEmpty() || txtstdtitle->text().isEmpty())
        return false;
    if (txtStudTitle->text().isEmpty())
        return false;
    // Entries, not rows: empty rows do not make a set.
    for (grid::FlexGrid *g : {rptgrid, Rptgrid2, Rptgrid3})
        if (ageGridEntries(g->model()).size() < 2)
            return false;
    return !(Txtpagsch->text().isEmpty() || txtbpu->text().isEmpty() || tXTPAG1->text().isEmpty()
             || TXTPAG2->text().isEmpty());
}

// ====================================================================== Apply

void DEFINESTUDY1::CmdApply_Click()
{
    // Set inside the error formatter and read after the guard has finished, so the window closes
    // after the error has been dealt with and not in the middle of it.
    bool locked = false;
    ui::guardHandler(
        [this] { applyTab(); },
        [&locked](const vb::VbError &e) -> ui::Notice {
            // An error without a positive number has nothing to tell and gives an empty notice.
            if (e.number() <= 0)
                return {};
            if (e.number() == vb::err::FieldTooSmall)
                return {
                    QStringLiteral("Please check Actual  field size less than the data what you are entering on the "
                                   "screen"),
                    ui::Severity::Critical, QStringLiteral("Vorn : warning")};
            if (e.number() == vb::err::TableLocked) {
                // The branch's transaction has already taken back what it wrote.
                locked = true;
                return {e.description()
                            + QStringLiteral(
                                " Please Close the form and open again inorder to append the changes you made"),
                        ui::Severity::Plain,
                        {}};
            }
            // Any other error shows its number directly followed by its description, and the
            // window stays open for another try.
            return {QString::number(e.number()) + e.description(), ui::Severity::Plain, {}};
        });
    if (locked)
        close();
}

void DEFINESTUDY1::cmdApplyButton_Click()
{
    // Cleared first, so a text from an earlier Apply cannot be shown for this one. Only the button
    // tells of success: the Apply made on a tab change calls CmdApply_Click directly and stays
    // silent.
    m_appliedText.clear();
    // The Apply can close the window, after a locked table or when a new database is complete, and
    // the window may be gone by then. The pointer turns null in that case and is tested before any
    // member is touched.
    const QPointer<DEFINESTUDY1> alive(this);
    CmdApply_Click();
    if (!alive || !isVisible() || m_appliedText.isEmpty())
        return;
    ui::prompter().msgBox(m_appliedText, ui::vbInformation, QStringLiteral("VORN"));
}

void DEFINESTUDY1::applyTab()
{
    // The setup file is written on each Apply, whichever tab it is for and whether or not that tab
    // then stores anything.
    writeSetupFile();
    setupState.bPendingChanges = false;
    ui::holdTypedWork(this, false);
    StudyReport report;
    m_appliedText.clear();
    // A branch that stores nothing returns at once and so skips applyCommonEnd; the others leave
    // the switch and reach it.
    switch (setupState.iApplyTab) {
    case 0: {
        NewStudyInput in;
        in.pickExisting = OPTEXSTD->isChecked();
        in.markCurrent = chkcurstud->isChecked();
        in.idBoxEnabled = txtstdid->isEnabled();
        in.id = txtstdid->text();
        in.yearText = txtryear->text();
        in.title = txtstdtitle->text();
        in.years = setupState.VctrStudyYears;
        const NewStudyResult r = applyStudyTab(m_env, in, report);
        ui::showNotices(r.notices);
        presentReport(report, m_env);
        // The refusal points at defining a new study, so the window is switched over to that
        // option for the next try.
        if (r.outcome == NewStudyOutcome::RefusedDefineNew)
            selectOption(OPTDEFNSTD, &DEFINESTUDY1::OPTDEFNSTD_Click);
        if (r.outcome == NewStudyOutcome::NothingToDo)
            m_appliedText = QStringLiteral("Nothing is added: \"Pick an existing Study\" is chosen. Choose \"Define "
                                           "new Study\" to add a study.");
        else if (r.outcome == NewStudyOutcome::Refused && r.notices.empty() && report.messages.empty())
            m_appliedText = QStringLiteral("Nothing is added: the study id cannot be typed now. Choose \"Define new "
                                           "Study\" to add a study.");
        // The texts set above survive this return and are shown by cmdApplyButton_Click.
        if (r.outcome != NewStudyOutcome::Added)
            return;
        {
            // The years come from the input as it was gathered before the Apply, not from the
            // window's state after it. One entry reads "year", any other number "years".
            QStringList years = util::firstColumnTexts(in.years);
            for (QString &y : years)
                y = y.trimmed();
            m_appliedText = QStringLiteral("Study %1 is added with the %2 %3.")
                                .arg(in.id.trimmed(), QString::fromLatin1(years.size() == 1 ? "year" : "years"),
                                     util::listedInWords(years));
            if (in.markCurrent)
                m_appliedText += QStringLiteral(" It is now the current study.");
        }
        // The age-group and scheme tabs describe a study, so they open once there is one.
        SSTabDstudy->setTabEnabled(1, true);
        SSTabDstudy->setTabEnabled(2, true);
        setupState.bStudyTabApplied = true;
        break;
    }
    case 1: {
        AgeTabInput in;
        in.sets = {ageGridEntries(rptgrid->model()), ageGridEntries(Rptgrid2->model()),
                   ageGridEntries(Rptgrid3->model())};
        // The flag goes in twice: this copy tells applyAgeTab whether to ask, and the reference
        // passed to the call lets a Cancel clear the window's own flag.
        in.BRemoveRow = setupState.BRemoveRow;
        in.gridname = setupState.gridname;
        ui::PrompterQuestions questions;
        const ApplyOutcome r = applyAgeTab(m_env, in, questions, setupState.BRemoveRow, report);
        ui::showNotices(r.notices);
        presentReport(report, m_env);
        // Returning here also skips the reset of BRemoveRow in applyCommonEnd. After a refusal the
        // flag thus stays set and the next Apply still asks its question.
        if (!r.stored)
            return;
        setupState.bAgeTabApplied = true;
        m_appliedText = QStringLiteral("The age groups of study %1 are stored.").arg(m_env.ctx.sBDSId);
        break;
    }
    case 2: {
        const SchemeInput in{Txtpagsch->text(), txtbpu->text(), tXTPAG1->text(), TXTPAG2->text()};
        const ApplyOutcome r = applySchemeTab(m_env, in);
        ui::showNotices(r.notices);
        if (!r.stored)
            return;
        // The identifier is kept trimmed, in the form in which applySchemeTab looks it up.
        m_schemeShown = in.PAGSch.trimmed();
        setupState.bSchemeTabApplied = true;
        m_appliedText = QStringLiteral("The aggregation scheme %1 is stored with the level names %2.")
                            .arg(in.PAGSch.trimmed(),
                                 util::listedInWords({in.BPU.trimmed(), in.PAG1.trimmed(), in.PAG2.trimmed()}));
        break;
    }
    case 3: {
        applyCausesTab(m_env);
        setupState.bCauseTabApplied = true;
        // Counted from the study context once the tab is applied, so the message speaks of the
        // selection in force: "1 cause is ticked", "3 causes are ticked", or the separate text for
        // none.
        const qsizetype ticked = util::firstColumnTexts(m_env.ctx.MtxCobCd).size();
        m_appliedText = ticked == 0
                            ? QStringLiteral("The cause selection of study %1 is applied: no cause is ticked, so "
                                             "inputs and computations stay closed.")
                                  .arg(m_env.ctx.sBDSId)
                            : QStringLiteral("The cause selection of study %1 is applied: %2 %3 ticked.")
                                  .arg(m_env.ctx.sBDSId)
                                  .arg(ticked)
                                  .arg(QString::fromLatin1(ticked == 1 ? "cause is" : "causes are"));
        break;
    }
    // A tab without a branch stores nothing but still goes through the common end.
    default: m_appliedText = QStringLiteral("There is nothing to apply on this tab."); break;
    }
    // True means that the new database was completed, with its own message shown and the window
    // closed; a second message about the tab would come too late.
    if (applyCommonEnd())
        m_appliedText.clear();
}

bool DEFINESTUDY1::applyCommonEnd()
{
    // Whichever tab supplies the last missing entry completes the new database, so the tabs can be
    // filled in any order. This runs once, since bNewDB is cleared below.
    if (FnChkMinStdParameter() && m_env.db.bNewDB) {
        ui::prompter().msgBox(QStringLiteral("New Database Created.") + QStringLiteral("\r")
                                  + QStringLiteral("You need to build up causes of burden dictionaries and maps.")
                                  + QStringLiteral("\r")
                                  + QStringLiteral("You can either build it up manually using File-Dictionaries or "
                                                   "Import using File-Import."),
                              ui::vbInformation, QStringLiteral("New Database Created"));
        // The settings are written before openfile reads them back, so what it loads already
        // includes this session's changes.
        writeSetupFile();
        const OpenFileResult read = openfile(m_env.settings);
        ui::showNotices(read.notices);
        SSTabDstudy->setTabEnabled(3, true);
        SSTabDstudy->setTabEnabled(4, true);
        // The hooks are optional; without them the menus and buttons are left alone.
        if (m_env.hooks.setMenuEnabled) {
            for (const char *item : {"mnu_study", "mnu_tools", "mnu_help", "mnu_setup", "Mnu_import", "mnu_exp",
                                     "Mnu_Purge", "Cls", "mnu_cgroups", "mnu_Reports"})
                m_env.hooks.setMenuEnabled(QString::fromLatin1(item), true);
            // Inputs, computing and results remain closed, because the dictionaries and maps named
            // in the message have yet to be built up.
            for (const char *item : {"mnu_studyInp", "mnu_Compute", "mnu_res"})
                m_env.hooks.setMenuEnabled(QString::fromLatin1(item), false);
        }
        if (m_env.hooks.setToolbarButtonEnabled)
            for (const char *key : {"Setup", "Dictionaries", "Close Database"})
                m_env.hooks.setToolbarButtonEnabled(QString::fromLatin1(key), true);
        // Cleared before close(), so closeEvent takes its ordinary way out and no longer sees a
        // new database.
        m_env.db.bNewDB = false;
        close();
        return true;
    }
    // The redefinition is done with once the Apply has gone through; the next one starts without
    // the mark.
    setupState.BRemoveRow = false;
    return false;
}

} // namespace vorn
