// The menu entries that open the computation and stored-results windows.
#include "results/ResultsMenu.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "results/DapGrid.h"
#include "results/FrmShwCntMem.h"
#include "results/HeldResults.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include "results/ResultWindowParts.h"
#include "results/frmShowRslt.h"
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace vorn {

namespace {

QString name(const char *n)
{
    return QString::fromLatin1(n);
}

// The mode goes into the session before the check for population units, so it stays changed even
// when the entry refuses to open the window.
void openComputeWindow(ComputeSession &session, int16_t mode)
{
    *session.CalChos = mode;
    if (!session.study->VctrBPULst.isArray()) {
        ui::prompter().msgBox(QStringLiteral("No population units to compute DALYs, Define population units first and "
                                             "supply inputs before computing DALYs"),
                              ui::vbOKOnly);
        return;
    }
    ui::guardHandler([] { ui::forms().show(name(frmCompDALY::kFormName)); }, ui::plainError());
}

frmShowRslt *resultGrid()
{
    return ui::forms().form<frmShowRslt>(name(frmShowRslt::kFormName));
}

} // namespace

// This has to run before a menu entry asks for one of these forms by name. The factories keep a
// pointer to the session, so the session must outlive their use.
void registerResultForms(ui::FormRegistry &forms, ComputeSession &session)
{
    ComputeSession *s = &session;
    forms.registerForm(name(frmCompDALY::kFormName), [s] { return new frmCompDALY(*s); });
    forms.registerForm(name(frmLoadStatus::kFormName), [s] { return new frmLoadStatus(*s); });
    forms.registerForm(name(FrmShwCntMem::kFormName), [s] { return new FrmShwCntMem(*s); });
    forms.registerForm(name(frmShowRslt::kFormName), [s] { return new frmShowRslt(*s); });
}

void mnu_Daly_Click(ComputeSession &session)
{
    openComputeWindow(session, kModeQuick);
}

void mnu_sens_Click(ComputeSession &session)
{
    openComputeWindow(session, kModeSensitivity);
}

// Loading stored results takes the place of what is in memory, so the user is asked first when
// there is something to lose. The old selection is kept aside and handed to the load window after
// it is shown.
void mns_lsr_Click(ComputeSession &session)
{
    ui::guardHandler(
        [&] {
            StudyContext &study = *session.study;
            const ResultArrays &r = *session.results;
            // Copied before the selection is cleared below; otherwise there would be nothing left
            // to give to setSelectionToRestore().
            const vb::Variant held = study.MtxDAP;
            bool overwrite = false;
            // One allocated array is enough to ask, whereas mnu_ShCntMem_Click needs all three
            // before it shows anything. Without a selection array the question is skipped.
            if (study.MtxDAP.isArray()
                && (r.ArrYll.isAllocated() || r.ArrYld.isAllocated() || r.ArrDaly.isAllocated())) {
                ui::forms().show(name(FrmShwCntMem::kFormName));
                // The second button, No, is the default, so pressing Enter at once keeps the
                // results in memory.
                const int answer = ui::prompter().msgBox(
                    QStringLiteral(
                        "Data Already exists for the Following Specifications. \r\n  Do You wish to overwrite "),
                    ui::vbYesNo + ui::vbDefaultButton2);
                // Unloaded before the answer is looked at, so the contents window goes away on Yes
                // and No alike.
                ui::forms().unload(name(FrmShwCntMem::kFormName));
                if (answer != ui::vbYes)
                    return;
                // Only the selection is emptied here; the three result arrays are left as they
                // are. With MtxDAP no longer an array, the other entries in this file refuse to
                // show results until it is set again.
                study.MtxDAP = vb::Variant();
                overwrite = true;
            }
            ui::forms().show(name(frmLoadStatus::kFormName));
            if (overwrite)
                if (auto *w = ui::forms().form<frmLoadStatus>(name(frmLoadStatus::kFormName)))
                    w->setSelectionToRestore(held);
        },
        [](const vb::VbError &e) { return ui::Notice{QStringLiteral("The error can be ") + vb::errorDescription(e)}; });
}

void mnu_ShCntMem_Click(ComputeSession &session)
{
    ui::guardHandler(
        [&] {
            const ResultArrays &r = *session.results;
            // A selection and all three arrays are needed: if only ArrYld is allocated, for
            // example, the entry reports that nothing is in memory.
            if (!r.ArrDaly.isAllocated() || !r.ArrYld.isAllocated() || !r.ArrYll.isAllocated()
                || !session.study->MtxDAP.isArray()) {
                ui::prompter().msgBox(QStringLiteral("No results in memory "), ui::vbInformation,
                                      QStringLiteral("Content in memory"));
                return;
            }
            ui::forms().show(name(FrmShwCntMem::kFormName));
        },
        [](const vb::VbError &e) {
            return ui::Notice{QStringLiteral("Error from Show content in memory      ") + vb::errorDescription(e)};
        });
}

// The kind decides the array, the measure and the caption. Kind 7, for instance, reads ArrDaly
// with measure 3 and takes the last caption, PDALYs. The kind is stored in the session before the
// check, so a refusal leaves it changed.
void showBpuDetail(ComputeSession &session, int16_t kind, bool yllUnderIdaly)
{
    ui::guardHandler(
        [&] {
            const ResultArrays &r = *session.results;
            *session.iRsltKind = kind;
            *session.SqlaDblClk = kind == 3 || kind == 4;
            // Kinds up to 4 read ArrYld, 5 reads ArrYll and anything above reads ArrDaly. The name
            // in the refusal text below follows the same split, so change both together.
            const vb::VArray *arr = kind <= 4 ? &r.ArrYld : kind == 5 ? &r.ArrYll : &r.ArrDaly;
            // Measure 3 goes with the two P captions (kinds 4 and 7), measure 2 with the others.
            const int16_t measure = kind == 4 || kind == 7 ? 3 : 2;
            if (!session.study->MtxDAP.isArray() || !arr->isAllocated()) {
                const char *which = kind <= 4 ? "ArrYLD" : kind == 5 ? "ArrYLL" : "ArrDaly";
                ui::prompter().msgBox(
                    QStringLiteral("This Result cannot be shown as %1 is not Formed").arg(name(which)),
                    ui::vbInformation, QStringLiteral("Vorn Results"));
                return;
            }
            // Made only after the check, so a refusal loads no window. If a later step throws, the
            // launch ends during unwinding and unloads a window it loaded that is still hidden.
            ResultWindowLaunch launch(name(frmShowRslt::kFormName));
            frmShowRslt *w = launch.form<frmShowRslt>();
            w->cmVORN_PAG2()->hide();
            // A PAG2 view hid the step buttons; a BPU view steps through the BPUs again.
            for (QToolButton *b : {w->cmdFirst(), w->cmdLast(), w->cmdNext(), w->cmdPrev()})
                b->show();
            // The list is filled before its first entry is selected, as index 0 needs an entry to
            // point at.
            w->fillDapList(w->cmvorn());
            w->setListIndex(w->cmvorn(), 0);
            if (!yllUnderIdaly)
                w->Adwbpucollapse(*arr, 0, measure, 0);
            // The order follows the kind from 3 up: kind 3 takes the first caption and kind 7 the
            // fifth. The clamp below keeps a kind outside that range within the array.
            static const char *const captions[] = {" : IYLDs by Age,Sex and Cause", " : PYLDs by Age,Sex and Cause",
                                                   " : YLLs by Age,Sex and Cause", " : IDALYs by Age,Sex and Cause",
                                                   " : PDALYs by Age,Sex and Cause"};
            // The year the figures were made for, as they carry it.
            w->setWindowTitle(yearHeading(*session.study, *session.results)
                              + name(captions[std::clamp(kind - 3, 0, 4)]));
        },
        ui::plainError());
}

// A value that is not an array is passed on as an empty VArray, so array() is called only on a
// Variant that holds one.
void Adwbpucollapse(const vb::Variant &arr, int16_t bpu, int16_t measure, int32_t dap)
{
    ui::guardHandler(
        [&] { resultGrid()->Adwbpucollapse(arr.isArray() ? arr.array() : vb::VArray(), bpu, measure, dap); },
        ui::plainError());
}

namespace {

// The PAG2 entries' failure boxes. A and B give an index out of range (error 9) their own text; C, D and E put the
// number after the description.
ui::ErrorFormatter pag2FailureBox(char variant)
{
    // The variant is captured by value because the returned formatter runs after this function has
    // ended.
    return [variant](const vb::VbError &e) -> ui::Notice {
        const QString number = QString::number(e.number());
        switch (variant) {
        case 'A':
        case 'B':
            // Only error 9 gets the text about results not being loaded; other errors under A and
            // B show their bare description.
            if (e.number() == vb::err::SubscriptOutOfRange)
                return {variant == 'A' ? QStringLiteral("Results are not Loaded, Please select [Compute DALYs] or "
                                                        "[Load stored results] from the Compute menu item")
                                       : QStringLiteral("Results are not Loaded, Please select [Load stored results] "
                                                        "from the Compute menu item"),
                        ui::Severity::Information,
                        {}};
            return {vb::errorDescription(e), ui::Severity::Plain, {}};
        case 'C':
            return {QStringLiteral("The Result cannot be shown ") + vb::errorDescription(e) + QStringLiteral(" ")
                        + number,
                    ui::Severity::Information,
                    {}};
        case 'D':
            return {QStringLiteral("The result cannot be shown  ") + vb::errorDescription(e) + QStringLiteral(" ")
                        + number,
                    ui::Severity::Plain,
                    {}};
        default:
            return {QStringLiteral("Result cannot be shown because of  ") + vb::errorDescription(e) + number,
                    ui::Severity::Plain,
                    {}};
        }
    };
}

} // namespace

// Codes 1 to 5 choose the caption, array, measure, family and failure box. Code 4, for example,
// takes the PYLDs caption, ArrYld, measure 3, family 2 and box D. The checks run inside the guard,
// so an error while building the table ends in that box.
void showPag2Detail(ComputeSession &session, int16_t code, bool yllUnderPdaly)
{
    static const char *const captions[] = {"YLLs By Age Sex and Cause In the order of PAG2 Level",
                                           "YLDs By Age Sex and Cause In the order of PAG2 Level",
                                           "IDALYs By Age Sex and Cause In the order of PAG2 Level",
                                           "PYLDs By Age Sex and Cause In the order of PAG2 Level",
                                           "PDALYs By Age Sex and Cause In the order of PAG2 Level"};
    static const char *const refusals[] = {
        "ArrYlL is not formed. Please compute the daly again", "ArrYld is not formed. Please compute the daly again",
        "Arrdaly is not formed. Please compute the daly again", "ArrYlD is not formed. Please compute the daly again",
        "ArrDALY is not formed. Please compute the daly again"};
    // In code order, like captions and refusals: codes 1 and 2 use box B, 3 uses A, 4 uses D and 5
    // uses C. A new code needs an entry in all three arrays and a wider clamp.
    static const char failures[] = {'B', 'B', 'A', 'D', 'C'};
    // Turns the code into an index from 0: code 1 gives 0, code 5 gives 4, and a code outside that
    // range is held at the nearest end.
    const int i = std::clamp<int>(code - 1, 0, 4);
    ui::guardHandler(
        [&] {
            const ResultArrays &r = *session.results;
            const vb::VArray *arr = code == 1 ? &r.ArrYll : code == 2 || code == 4 ? &r.ArrYld : &r.ArrDaly;
            const int16_t measure = code == 4 || code == 5 ? 3 : 2;
            // The family follows the array chosen above: 1 for ArrYll, 2 for ArrYld, 3 for
            // ArrDaly.
            const int16_t family = code == 1 ? 1 : code == 2 || code == 4 ? 2 : 3;
            // Worked out once before a window is opened, then tested before the launch for most
            // codes and after the window is prepared for code 2.
            const bool held = session.study->MtxDAP.isArray() && arr->isAllocated();
            auto refuse = [&] { ui::prompter().msgBox(name(refusals[i]), ui::vbInformation); };
            // The IYLD entry prepares the window before its check, so a refusal still leaves it changed; the others
            // check first and open nothing when they refuse.
            if (code != 2 && !held) {
                refuse();
                return;
            }
            ResultWindowLaunch launch(name(frmShowRslt::kFormName));
            frmShowRslt *w = launch.form<frmShowRslt>();
            w->setWindowTitle(name(captions[i]));
            w->lblBPU()->clear();
            for (QToolButton *b : {w->cmdFirst(), w->cmdLast(), w->cmdNext(), w->cmdPrev()})
                b->hide();
            if (!held) {
                // The IYLD entry's window keeps the caption it was given, hidden: nothing shows behind the refusal.
                launch.keepLoaded();
                // keepLoaded() comes first, so the launch's end does not unload the hidden window
                // when this branch returns.
                refuse();
                return;
            }
            *session.SqlaDblClk = code == 2 || code == 4;
            // The code and year are set on the window before Adwpag2collapse() builds its table,
            // so the build does not run with values left from an earlier view.
            w->AdwOrDbcPag2Cpl = code;
            w->iCrntYear = 0;
            w->cmVORN_PAG2()->show();
            w->cmvorn()->hide();
            // The list is filled first and its first entry selected last, after the table is
            // built; showBpuDetail() selects before it builds.
            w->fillDapList(w->cmVORN_PAG2());
            w->AdwPag2collapse(*arr, measure, family);
            w->setListIndex(w->cmVORN_PAG2(), 0);
        },
        pag2FailureBox(yllUnderPdaly ? 'E' : failures[i]));
}

} // namespace vorn
