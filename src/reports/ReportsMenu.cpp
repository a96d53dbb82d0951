// The summary leaves of the Results menu: each checks that its result is in memory and opens its report.
#include "reports/ReportsMenu.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/VbError.h"
#include "reports/Frm6DResults.h"
#include "reports/Pag1Groups.h"
#include "reports/frmSummaryReport.h"
#include "results/ResultWindowParts.h"
#include <memory>

namespace vorn {

namespace {

// Level steers run in three ways. Bpu opens the unit form with units set to One, and Pag2 opens
// the aggregate form with All. Pag1 also opens the aggregate form, but with One, over an array
// that MKPag1Rpt has first summed into aggregates.
enum class Level { Bpu, Pag2, Pag1 };
// Selects the array in shownArray and the matching label set in shownLabels. Both test for Yll and
// Yld and take DALY otherwise, so a new value added here without a branch there would show DALY
// figures.
enum class Result { Yll, Yld, Daly };

// The rows of kItems are filled by position, so a field inserted or moved here has to move in
// every row as well.
struct SummaryItem {
    // The key, compared exactly and with case. It must be unique in the table, because the lookup
    // stops at the first match.
    const char *item;
    Level level;
    Result result;
    // The index on the sixth axis of the result array. Every Yll row uses 2, even where the
    // neighbouring Yld and Daly rows of its group use 3.
    int measure;
    bool nLeading;
    const char *caption;
    const char *value;
    const char *percentage;
    // Shown by shownArray when the result is not in memory; errors raised later get their text
    // from failureBox instead.
    const char *refusal;
    int refusalStyle;
    const char *refusalTitle;
};

const char kCalcAgain[] = "The Report cannot be shown. Please Calculate The Daly Again ";
// Used twice: as the refusal of two Pag1 rows and as the text failureBox gives for error 9.
// Rewording it changes both.
const char kNotLoaded[] = "Results are not Loaded, Please select [Load stored results] from the Compute menu item";
constexpr int kInfo = ui::vbInformation;

// Drives both the registration of commands and the lookup by name, so a new row here is enough to
// make a new command. For example, mnu_BpPNLdCauses reads ArrDaly at measure 3 with nLeading set
// and opens the unit form.
const SummaryItem kItems[] = {
    {"mnu_bpuPDYllSpcauses", Level::Bpu, Result::Yll, 2, false, "Percentage Distribution Of YLL By Specific Cause",
     "YLL", "YLL Percentage", kCalcAgain, kInfo, ""},
    {"mnu_bpuIDalyPdYldspcauses", Level::Bpu, Result::Yld, 2, false, "Percentage Distribution Of YLD By Specific Cause",
     "IYLD", "IYLD Percentage", kCalcAgain, kInfo, ""},
    {"mnu_bpuiDalyPdDalyspcauses", Level::Bpu, Result::Daly, 2, false,
     "Percentage Distribution Of DALY By Specific Cause", "IDALY", "IDALY Percentage", kCalcAgain, kInfo, ""},
    {"mnu_nLdCauses", Level::Bpu, Result::Daly, 2, true, "N Leading Causes", "IDALY", "IDALY Percentage", kCalcAgain,
     kInfo, ""},
    {"mnu_BpuPYllPdSpCa", Level::Bpu, Result::Yll, 2, false, "Percentage Distribution Of YLL By Specific Cause", "YLL",
     "YLL Percentage", kCalcAgain, kInfo, ""},
    {"mnu_BpPYldPAgCa", Level::Bpu, Result::Yld, 3, false, "Percentage Distribution Of YLD By Specific Cause", "PYLD",
     "PYLD Percentage", kCalcAgain, kInfo, ""},
    {"mnu_BpPPdAgSx", Level::Bpu, Result::Daly, 3, false, "Percentage Distribution Of PDALY By Specific Cause", "PDALY",
     "PDALY Percentage", kCalcAgain, kInfo, ""},
    {"mnu_BpPNLdCauses", Level::Bpu, Result::Daly, 3, true, "N Leading Causes", "PDALY", "PDALY Percentage",
     "The present result cannot be shown. Please Calculate the daly again", kInfo, ""},
    {"mnu_Pag2IdPdYll", Level::Pag2, Result::Yll, 2, false, "Percentage Distribution Of YLL By Specific Cause", "IYLL",
     "IYLL Percentage", kCalcAgain, kInfo, ""},
    {"mnu_Pag2YldSpCa", Level::Pag2, Result::Yld, 2, false, "Percentage Distribution Of IYLDs By Specific Cause",
     "IYLD", "IYLD Percentage", kCalcAgain, kInfo, ""},
    {"mnu_pag2DalySpCa", Level::Pag2, Result::Daly, 2, false, "Percentage Distribution Of IDALYs By Specific Cause",
     "IDALY", "IDALY Percentage", kCalcAgain, kInfo, ""},
    {"mnu_Pag2nLdCauses", Level::Pag2, Result::Daly, 2, true, "N Leading Causes", "IDALY", "IDALY Percentage",
     kCalcAgain, kInfo, ""},
    {"mnu_Pag2YllAsSpCauses", Level::Pag2, Result::Yll, 2, false, "Percentage Distribution Of YLL By Specific Cause",
     "YLL", "YLL Percentage", "The present Result cannot be shown. Please calculate the results agaim", ui::vbOKOnly,
     ""},
    {"mnu_Pg2PYldAgSpCa", Level::Pag2, Result::Yld, 3, false, "Percentage Distribution Of PYLDs By Specific Cause",
     "PYLD", "PYLD Percentage",
     "Please Calculate the daly or load results from Load Stored Results of Compute menu item ", kInfo, "Compute Daly"},
    {"mnu_Pg2PDalyAgSpCa", Level::Pag2, Result::Daly, 3, false, "Percentage Distribution Of PDALYs By Specific Cause",
     "PDALY", "PDALY Percentage", "The present result cannot be shown. Please Calculate the daly again", kInfo, ""},
    {"mnu_Pg2NLdCauses", Level::Pag2, Result::Daly, 3, true, "N Leading Causes", "PDALY", "PDALY Percentage",
     "The present result cannot be shown. Please Calculate the daly again", kInfo, ""},
    {"mnu_pg1YllSpCa", Level::Pag1, Result::Yll, 2, false, "Percentage Distribution of YLLs among Specific causes ",
     "IYLL", "IYLL Percentage", kCalcAgain, kInfo, ""},
    {"mnu_Pg1YldSpCa", Level::Pag1, Result::Yld, 2, false, "Percentage Distribution of IYLDs among Specific causes  ",
     "IYLD", "IYLD Percentage", kCalcAgain, kInfo, ""},
    {"mnu_pg1DalySpCa", Level::Pag1, Result::Daly, 2, false, "Percentage Distribution of IDALYs among Specific causes ",
     "IDALY", "IDALY Percentage", kCalcAgain, kInfo, ""},
    {"mnu_pg1YllPSpCa", Level::Pag1, Result::Yll, 2, false, "Percentage Distribution of YLLs among Specific causes ",
     "IYLL", "IYLL Percentage", " The Present result cannot be shown. Please calculate the results again", ui::vbOKOnly,
     ""},
    {"mnu_Pg1PYldSpCa", Level::Pag1, Result::Yld, 3, false, "Percentage Distribution of PYLDs among Specific causes ",
     "PYLD", "PYLD Percentage", kNotLoaded, kInfo, ""},
    {"mnu_PPg1DalySpCa", Level::Pag1, Result::Daly, 3, false,
     "Percentage Distribution of PDALYs among Specific causes ", "PDALY", "PDALY Percentage", kNotLoaded, kInfo, ""},
};

// Each byte becomes one character, so the table texts must stay within Latin-1; a UTF-8 sequence
// would come out as several wrong characters.
QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// The result array a menu item shows; null, the user told with the item's refusal, while it is not in memory.
template <class Item> const vb::VArray *shownArray(ComputeSession &session, const Item &it)
{
    ResultArrays &r = *session.results;
    const vb::VArray &arr = it.result == Result::Yll ? r.ArrYll : it.result == Result::Yld ? r.ArrYld : r.ArrDaly;
    // An allocated result is not enough: the study's MtxDAP must hold an array too, or the item is
    // refused.
    if (!session.study->MtxDAP.isArray() || !arr.isAllocated()) {
        ui::prompter().msgBox(latin(it.refusal), it.refusalStyle, latin(it.refusalTitle));
        return nullptr;
    }
    // Points into the session's own results, so it holds only as long as that array stays in
    // place.
    return &arr;
}

// The labels of a result array, built first when any are missing.
const vb::VArray &shownLabels(ComputeSession &session, Result result)
{
    ResultArrays &r = *session.results;
    // One missing set is enough to call BuildLabels for the results as a whole, not just for the
    // set asked for.
    if (!r.VctrYllLbls.isAllocated() || !r.VctrYldLbls.isAllocated() || !r.VctrDalyLbls.isAllocated())
        BuildLabels(r, labelSources(*session.study));
    return result == Result::Yll ? r.VctrYllLbls : result == Result::Yld ? r.VctrYldLbls : r.VctrDalyLbls;
}

// The checks and the grouping come before the window launch, so a refusal or a study without
// aggregates ends with a message and no window. Errors are not caught here; they reach the
// guardHandler in runSummaryItem.
void run(ComputeSession &session, const SummaryItem &it)
{
    const vb::VArray *shown = shownArray(session, it);
    if (!shown)
        return;
    const vb::VArray &arr = *shown;
    const vb::VArray &labels = shownLabels(session, it.result);
    SummaryLayout reportDef;
    reportDef.caption = latin(it.caption);
    reportDef.measure = it.measure;
    reportDef.nLeading = it.nLeading;
    reportDef.valueHeading = latin(it.value);
    reportDef.percentageHeading = latin(it.percentage);
    reportDef.arr = arr;
    reportDef.labels = labels;
    // Pag1 counts as One because after the grouping below each aggregate takes the place of a unit
    // on the second axis.
    reportDef.units = it.level == Level::Pag2 ? SummaryLayout::Units::All : SummaryLayout::Units::One;
    if (it.level == Level::Pag1) {
        std::optional<reports::Pag1Report> groups = reports::MKPag1Rpt(arr, labels, session.studyDb->dbMain,
                                                                       session.study->sBDSId);
        // Nothing comes back when no aggregate keeps a unit found in the labels, or when the
        // grouping itself is refused. Any list of missing units is lost with it, so this message
        // is then the only one.
        if (!groups) {
            ui::prompter().msgBox(
                QStringLiteral("No PAG1 ") + session.study->sPAG1Dscrptr + QStringLiteral(" Available"), ui::vbOKOnly);
            return;
        }
        // A warning only: the report still opens. If an aggregate has units A, B and C and the
        // labels lack C, its figures are the sum of A and B, and C is named here.
        if (!groups->missingUnits.isEmpty())
            ui::prompter().msgBox(QStringLiteral("These units have no results in memory and are left out: ")
                                      + groups->missingUnits.join(QStringLiteral(", ")),
                                  ui::vbExclamation);
        // The array and the labels must be replaced together. The grouped array's second axis
        // counts aggregates from 0, and label vector 1 now holds their ids in that same order; the
        // old labels would name units instead.
        reportDef.arr = groups->arr;
        reportDef.labels = groups->labels;
        reportDef.ranked = true;
    }
    const QString form = latin(it.level == Level::Bpu ? frmSummaryReport::kUnitForm : frmSummaryReport::kAggregateForm);
    ResultWindowLaunch launch(form);
    if (auto *w = launch.form<frmSummaryReport>())
        w->launch(reportDef);
}

// Any error 9 raised while the item runs is reported as results not loaded, whichever subscript
// caused it. Other errors show their number, five blanks and the description.
ui::Notice failureBox(const vb::VbError &e)
{
    if (e.number() == vb::err::SubscriptOutOfRange)
        return {latin(kNotLoaded), ui::Severity::Information, {}};
    return {QStringLiteral("Err number : ") + QString::number(e.number()) + QStringLiteral("     ")
                + vb::errorDescription(e),
            ui::Severity::Plain,
            {}};
}

// The PAG1 detail leaves: each refuses without its result, then shows the aggregates in Frm6DResults.
struct Pag1DetailItem {
    const char *item;
    Result result;
    int16_t measure;
    // Copied to the session's shared flag before the window is launched; true in just the two Yld
    // rows.
    bool sqlaDblClk;
    const char *caption;
    const char *refusal;
    int refusalStyle;
    const char *refusalTitle;
    const char *failurePrefix; // before the description
    bool numberAfter;          // five blanks and the error number after it
};

const char kPag1Refusal[] = "Please either claculate the Results or load from the Compute -> Load Stored Results";

// The table has static storage, which pag1DetailFailure relies on: its formatter keeps a reference
// to the row, not a copy.
const Pag1DetailItem kPag1Details[] = {
    {"mnu_pg1YllAgSxCa", Result::Yll, 2, false, "YLLs By Age, Sex and Cause",
     "Either Calcuate the ArrYll or Load Stored Results from Compute menu item", kInfo, "Results Pag1 wise", "", true},
    {"mnu_pg1YldAgSxCa", Result::Yld, 2, true, "IYLDs By Age, Sex and Cause", kPag1Refusal, ui::vbOKOnly, "", "", true},
    {"mnu_pg1DalyAgSxCa", Result::Daly, 2, false, "IDALYs By Age, Sex and Cause", kPag1Refusal, kInfo,
     "Results Pag-wise", "Error ", true},
    {"mnu_pg1PYllAgSxCa", Result::Yll, 2, false, "YLLs By Age, Sex and Cause", kPag1Refusal, kInfo, "Results Pag-wise",
     "The Error can be ", false},
    {"mnu_Pg1PyldAgSxCa", Result::Yld, 3, true, "PYLDs By Age, Sex and Cause", kPag1Refusal, kInfo, "Results Pag-wise",
     "The error can be ", false},
    {"mnu_Pg1PDalyAgSxCa", Result::Daly, 3, false, "PDALYs By Age, Sex and Cause", kPag1Refusal, kInfo,
     "Results Pag-wise", "The Error can be ", false},
};

// Unlike run, this hands over the ungrouped array and its labels and leaves the rest to
// ShowPag1Rpt. The caption is set only when that call reports success.
void runPag1Detail(ComputeSession &session, const Pag1DetailItem &it)
{
    // shownArray is a template so that it serves both item types; it needs only their result and
    // the three refusal fields.
    const vb::VArray *shown = shownArray(session, it);
    if (!shown)
        return;
    const vb::VArray &arr = *shown;
    *session.SqlaDblClk = it.sqlaDblClk;
    const vb::VArray &labels = shownLabels(session, it.result);
    ResultWindowLaunch launch(latin(Frm6DResults::kFormName));
    auto *w = launch.form<Frm6DResults>();
    if (w && w->ShowPag1Rpt(arr, labels, it.measure))
        w->setWindowTitle(latin(it.caption));
}

ui::ErrorFormatter pag1DetailFailure(const Pag1DetailItem &it)
{
    return [&it](const vb::VbError &e) {
        // With the prefix "Error " and numberAfter set, error 13 reads as "Error ", the
        // description, five blanks and 13.
        QString text = latin(it.failurePrefix) + vb::errorDescription(e);
        if (it.numberAfter)
            text += QStringLiteral("     ") + QString::number(e.number());
        return ui::Notice{text, ui::Severity::Plain, {}};
    };
}

} // namespace

// True means the name belongs to this table, not that a report was shown: a refused or failed item
// also returns true. False leaves the caller free to try elsewhere.
bool runPag1DetailItem(ComputeSession &session, const QString &item)
{
    for (const Pag1DetailItem &it : kPag1Details)
        if (item == latin(it.item)) {
            ui::guardHandler([&] { runPag1Detail(session, it); }, pag1DetailFailure(it));
            return true;
        }
    return false;
}

// Returns by the same rule as runPag1DetailItem, over the summary table.
bool runSummaryItem(ComputeSession &session, const QString &item)
{
    for (const SummaryItem &it : kItems)
        if (item == latin(it.item)) {
            ui::guardHandler([&] { run(session, it); }, failureBox);
            return true;
        }
    return false;
}

// The factories and commands keep a bare pointer to the session, so the session must outlive both
// the registry and the map. A command already in the map under the same name is replaced.
void registerReportForms(ui::FormRegistry &forms, ComputeSession &session,
                         std::map<QString, std::function<void()>> &commands)
{
    ComputeSession *s = &session;
    forms.registerForm(latin(frmSummaryReport::kUnitForm), [s] { return new frmSummaryReport(*s); }, {true});
    forms.registerForm(latin(frmSummaryReport::kAggregateForm), [s] { return new frmSummaryReport(*s); }, {true});
    for (const SummaryItem &it : kItems) {
        const QString item = latin(it.item);
        // The command holds its own copy of the name and looks the row up again when it runs.
        commands[item] = [s, item] { runSummaryItem(*s, item); };
    }
    // One Kept object is shared by every Frm6DResults this factory makes, so its contents outlast
    // any single window.
    auto kept = std::make_shared<Frm6DResults::Kept>();
    forms.registerForm(latin(Frm6DResults::kFormName), [s, kept] { return new Frm6DResults(*s, kept); }, {true});
    for (const Pag1DetailItem &it : kPag1Details) {
        const QString item = latin(it.item);
        commands[item] = [s, item] { runPag1DetailItem(*s, item); };
    }
}

} // namespace vorn
