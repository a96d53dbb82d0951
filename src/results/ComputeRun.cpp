// The DALY computation run: DAP choice, input builds, kernel, storing, timing log, sounds and the closing message.
#include "results/ComputeRun.h"
#include "results/HeldResults.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/ArrayReserve.h"
#include "platform/value/Runtime.h"
#include "results/DapGrid.h"
#include "results/HeldResults.h"
#include "results/TimeLog.h"
#include <QCoreApplication>
#include <functional>
#include <optional>
#include <utility>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

vb::VArray arrayOf(const vb::Variant &v)
{
    return v.isArray() ? v.array() : vb::VArray();
}

LabelSources labelSources(const StudyContext &study)
{
    return LabelSources{arrayOf(study.VctrYrLst), arrayOf(study.VctrBPULst), arrayOf(study.MtxDAP),
                        arrayOf(study.MtxCobCd),  arrayOf(study.ArrAsgYld),  arrayOf(study.ArrAsgYll)};
}

namespace {

const QString kSource = QStringLiteral("ID_COMPUTE_Click");

// One statement of the run: an error is recorded in the error list and the run goes on.
template <class F> bool recorded(ErrList *errors, F &&fn)
{
    return vb::step(errors, std::forward<F>(fn), kSource);
}

// A build step: false when it says so or raises (the error is recorded).
template <class F> bool built(ErrList *errors, F &&fn)
{
    bool ok = false;
    recorded(errors, [&] { ok = fn(); });
    return ok;
}

constexpr int kKeptLinesShown = 20;

// After the long run the windows have not painted for a while: they paint before a modal box covers them, so
// nothing stays blank behind it. Typing and clicks wait for the box.
void letWindowsPaint()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

namespace {

// The Null cells among the values (measures 2 on) of one result array.
qint64 nullValues(const VArray &a)
{
    if (!a.isAllocated() || a.rank() != 6)
        return 0;
    const size_t perMeasure = a.size() / size_t(a.ubound(6) - a.lbound(6) + 1);
    qint64 n = 0;
    double number = 0;
    for (size_t flat = perMeasure * size_t(MeasureFirst - a.lbound(6)); flat < a.size(); ++flat)
        if (a.numberAt(flat, number) == VArray::NumberKind::Other && a.cellAt(flat).isNull())
            ++n;
    return n;
}

QString withHoles(const QString &message, const ResultHoles &holes)
{
    if (holes.total() == 0)
        return message;
    return message
           + QStringLiteral("\r\n\r\n%1 result cells have no value (YLD %2, YLL %3, DALY %4): the error list names "
                            "them and why.")
                 .arg(holes.total())
                 .arg(holes.yld)
                 .arg(holes.yll)
                 .arg(holes.daly);
}

} // namespace

ResultHoles resultHoles(const ResultArrays &results)
{
    return {nullValues(results.ArrYld), nullValues(results.ArrYll), nullValues(results.ArrDaly)};
}

QString completionMessage(const StoreOutcome &store, const ResultHoles &holes)
{
    if (store.attempted && !store.committed)
        return QString::fromLatin1(runmsg::StoreFailed);
    if (!store.anyKept())
        return withHoles(QString::fromLatin1(runmsg::Complete), holes);
    QStringList lines = store.keptLines();
    const int total = int(lines.size());
    if (total > kKeptLinesShown) {
        lines = lines.mid(0, kKeptLinesShown);
        lines << QStringLiteral("... and %1 more").arg(total - kKeptLinesShown);
    }
    const QString list = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")
                         + QString::fromLatin1(runmsg::ReplaceKept);
    if (store.rowsWritten() == 0)
        return withHoles(QStringLiteral("Calculation of DALY is complete.  No results were stored: the result tables "
                                        "already hold results for every year, BPU and DAP set computed, and these "
                                        "were kept and not replaced:\r\n")
                             + list,
                         holes);
    return withHoles(QString::fromLatin1(runmsg::Complete)
                         + QStringLiteral("\r\n\r\nResults stored earlier were kept and not replaced for these year, "
                                          "BPU and DAP combinations:\r\n")
                         + list,
                     holes);
}

void computeWindowUnload(ComputeSession &session, ui::Questions &questions)
{
    if (session.releaseSpraguePanels)
        session.releaseSpraguePanels();
    ErrList *errors = session.errors;
    if (!errors || errors->isEmpty())
        return;
    // A single error is offered too, whatever its source: an error the user never sees is an error lost.
    const QString question = errors->count() >= 2
                                 ? QStringLiteral(
                                     "Few errors occured during DALY calculation, do you wish to view them")
                                 : QStringLiteral("An error occured during DALY calculation, do you wish to view it");
    const bool view = questions.yes({question, ui::Choices::YesNo, 0, ui::Severity::Plain,
                                     QStringLiteral("DALY Calculation")});
    if (view && session.showErrorWindow)
        session.showErrorWindow(nullptr);
    errors->clear();
}

namespace {

// What the run's steps share: the session, the window with its progress and clock, the timing log and the result.
struct Run {
    ComputeSession &session;
    ComputeRunWindow &window;
    ComputeProgress &p;
    ui::NoticeSink &notices;
    ui::SoundPlayer &sounds;
    TimeLog log;
    RunResult result;

    ErrList *errors() const { return session.errors; }
    // The timing log's line of the step that just ended.
    void line(const char *text) { log.writeStep(QString::fromLatin1(text), p.stepSeconds()); }
    // The window closes after the log and the busy sound are stopped.
    void close()
    {
        log.close();
        sounds.play(QString());
        window.unloadWindow();
    }
    bool modeShown() const { return *session.CalChos == kModeQuick || *session.CalChos == kModeSensitivity; }
    // A timed build: when it built its array, the step ends and its log line is written.
    template <class F> bool builtAndLogged(F &&build, const char *logLine)
    {
        if (!built(errors(), std::forward<F>(build)))
            return false;
        p.endStep();
        line(logLine);
        return true;
    }
};

// Step 2: the computing face, the log's start line, the busy sound, the first step's label.
void startRun(Run &run)
{
    const VornSettings &settings = *run.session.settings;
    run.window.showComputingFace();
    run.p.setValue(1);
    recorded(run.errors(), [&] {
        if (!run.log.open(statOutFilePath(settings, QString::fromLatin1(kTimeLogName))))
            throw VbError(vb::err::PathFileAccess,
                          QStringLiteral("%1 could not be opened: %2")
                              .arg(QString::fromLatin1(kTimeLogName), run.log.errorString()),
                          kSource);
        run.log.writeStart(QDateTime::currentDateTime());
    });
    run.sounds.play(settings.sLBussy);
    run.p.startStep();
    run.p.setText(QStringLiteral("Loading population and Mortality data to Memory..."));
}

// Steps 3 to 7: every input the kernel needs, in the run's order; the first that could not be built.
InputFailure buildInputs(Run &run)
{
    ErrList *errors = run.errors();
    ComputeProgress &p = run.p;
    ComputeInputBuilders &in = *run.session.builders;

    // Population and deaths. A study without a population array stops here too, rather than computing with the
    // arrays of an earlier study.
    if (!built(errors, [&] { return in.CheckDatpop(); }))
        return InputFailure::Demography;
    if (!run.builtAndLogged([&] { return in.buildPopulationAndDeaths(); }, timelog::Population))
        return InputFailure::Demography;

    // Average age at death (not timed).
    p.setValue(2);
    p.setText(QStringLiteral("Computing  Age At Death Data..."));
    if (!built(errors, [&] { return in.FnArrAgd(); }))
        return InputFailure::AgeAtDeath;

    // The cause-of-death totals check and deaths by cause.
    p.setValue(3);
    p.setText(QStringLiteral("Computing  Age At Death Data..."));
    p.startStep();
    recorded(errors, [&] { in.FnChkCSMTotals(); });
    ui::Progress *shown = run.modeShown() ? &p : nullptr;
    if (!run.builtAndLogged([&] { return in.DBCProc(shown); }, timelog::CauseOfDeath))
        return InputFailure::DeathsByCause;

    // Disability weights and epidemiological inputs.
    p.setMaximum(13);
    p.setValue(4);
    p.startStep();
    if (!run.builtAndLogged([&] { return in.FnArrADW(shown); }, timelog::Epidemiology))
        return InputFailure::Epidemiology;

    p.setMaximum(13);
    p.setValue(5);
    p.setText(QStringLiteral("Completed Laoding Epidemological Data... "));
    p.setText(QStringLiteral("Mapping Asgs ..."));
    p.repaintText();
    return InputFailure::None;
}

// The rows of a study list: 0 when it holds none.
int rowsOf(const Variant &v)
{
    return v.isArray() && v.array().isAllocated() ? v.array().ubound(1) - v.array().lbound(1) + 1 : 0;
}

// The result arrays' memory, made ready on another thread while the inputs load (the kernel would otherwise pay
// for every fresh page as it fills them). A shape the kernel does not make in the end is only freed again.
std::vector<std::vector<vb::Dim>> expectedResultShapes(const StudyContext &study, const VArray &MtxDAP)
{
    return resultShapes(rowsOf(study.VctrYrLst), rowsOf(study.VctrBPULst), rowsOf(Variant(MtxDAP)),
                        rowsOf(study.MtxCobCd), rowsOf(study.ArrAsgYld), rowsOf(study.ArrAsgYll));
}

// The YLD's sequela tables the kernel will make: tens of thousands of small arrays, whose memory is made ready
// with the result arrays'.
std::vector<vb::ArrayReserve::Small> expectedSequelaTables(const StudyContext &study, const VArray &MtxDAP)
{
    return resultSequelaTables(rowsOf(study.VctrYrLst), rowsOf(study.VctrBPULst), rowsOf(Variant(MtxDAP)),
                               arrayOf(study.MtxCobCd), rowsOf(study.ArrAsgYld));
}

// The failure box of an input that could not be built, with the first reason the inputs recorded (entries from
// errorsBefore on) so the user need not look it up in the error list; the window closes.
void inputFailed(Run &run, InputFailure which, int errorsBefore)
{
    const char *failure = which == InputFailure::Demography      ? runmsg::FailureA
                          : which == InputFailure::AgeAtDeath    ? runmsg::FailureB
                          : which == InputFailure::DeathsByCause ? runmsg::FailureC
                                                                 : runmsg::FailureD;
    QString text = QString::fromLatin1(failure);
    if (const ErrList *errors = run.errors(); errors && errors->count() > errorsBefore) {
        const VArray list = errors->ArrErrStore();
        for (int i = errorsBefore; i < errors->count(); ++i) {
            const Variant &reason = list(i, 1);
            if (!vb::isBlank(reason)) {
                text += QStringLiteral("\r\n\r\n") + vb::CStr(reason);
                break;
            }
        }
    }
    letWindowsPaint();
    run.notices.notify({text, ui::Severity::Critical, QString::fromLatin1(runmsg::Title)});
    run.close();
    run.result.end = RunEnd::InputFailed;
    run.result.failure = which;
    run.result.message = text;
}

// The kernel's inputs: the builders' arrays, the study's lists under the chosen DAP sets and the standard life
// table of the settings (error 5 when the setting is not 1, 2 or 3).
KernelInputs kernelInputs(ComputeInputBuilders &in, const StudyContext &study, const VornSettings &settings,
                          const VArray &MtxDAP)
{
    KernelInputs kin;
    in.kernelArrays(kin);
    kin.IOrP = QStringLiteral("B");
    kin.VctrYrLst = arrayOf(study.VctrYrLst);
    kin.VctrBPULst = arrayOf(study.VctrBPULst);
    kin.MtxDAP = MtxDAP;
    kin.MtxCobCd = arrayOf(study.MtxCobCd);
    kin.ArrAsgYld = arrayOf(study.ArrAsgYld);
    kin.ArrAsgYll = arrayOf(study.ArrAsgYll);
    const int16_t type = settings.iLTSType;
    if (type < 1 || type > 3)
        throw VbError(vb::err::InvalidCall,
                      QStringLiteral("The standard life table setting (%1) is not 1, 2 or 3").arg(type), kSource);
    kin.MtxLTS = arrayOf(standardLifeTable(settings, type));
    return kin;
}

// Step 8: the kernel, on emptied result arrays (their memory reserved once they are freed, where it was not yet),
// under the chosen DAP sets (they become MtxDAP now). True when it completed; a failed input check ends the run with the check table shown.
bool runKernel(Run &run, const VArray &MtxDAP, const std::function<void()> &reserveResults)
{
    ComputeSession &session = run.session;
    run.p.startStep();
    ResultArrays &results = *session.results;
    session.study->MtxDAP = Variant(MtxDAP);
    results.clearArrays();
    reserveResults();
    bool done = false;
    recorded(run.errors(), [&] {
        const KernelInputs kin = kernelInputs(*session.builders, *session.study, *session.settings, MtxDAP);
        try {
            const KernelContext context{run.errors(), &run.notices, &run.p, *session.CalChos};
            BdnKernal(kin, results, *session.MtxKrnlChk, context);
            done = true;
        } catch (const VbError &e) {
            if (e.number() != kKernelCheckError)
                throw;
            run.result.end = RunEnd::CheckFailed;
        }
    });
    if (run.result.end == RunEnd::CheckFailed) {
        run.close();
        if (session.showErrorWindow)
            session.showErrorWindow(&*session.MtxKrnlChk);
        return false;
    }
    run.p.endStep();
    run.line(timelog::Kernel);
    if (!done)
        results.clearArrays(); // whatever the kernel left is not a result of this selection
    return done;
}

// Steps 9 to 11: the three kinds of results stored in one transaction, each step timed in the log.
StoreOutcome storeRun(Run &run, const VArray &MtxDAP)
{
    static const char *const stepText[] = {"Loading Yld results into Table...", "Loading YlL results into Table...",
                                           "Loading Daly results into Table..."};
    static const char *const stepLine[] = {timelog::StoreYld, timelog::StoreYll, timelog::StoreDaly};
    ComputeProgress &p = run.p;
    StoreSteps steps;
    steps.before = [&](int w) {
        if (w > 0)
            p.setMaximum(13);
        p.setValue(10 + w);
        p.setText(QString::fromLatin1(stepText[w]));
        p.startStep();
    };
    steps.after = [&](int w) {
        p.endStep();
        run.line(stepLine[w]);
    };
    return storeResults(run.session.studyDb->dbMain, *run.session.results, MtxDAP, labelSources(*run.session.study), &p,
                        &run.notices, steps);
}

// Steps 12 and 13: the window closes, the outcome's sound plays and the closing message is shown.
void finishRun(Run &run)
{
    const VornSettings &settings = *run.session.settings;
    RunResult &result = run.result;
    run.p.setMaximum(13);
    run.p.setValue(13);
    if (run.session.results->ArrDaly.isAllocated()) {
        run.window.hideFrame();
        run.sounds.play(QString());
        run.window.unloadWindow();
        const bool stored = !result.store.attempted || result.store.committed;
        run.sounds.play(stored ? settings.sLSuccess : settings.sLFailure);
        result.holes = resultHoles(*run.session.results);
        result.message = completionMessage(result.store, result.holes);
        letWindowsPaint();
        // The box names the study and year the results are of.
        run.notices.notify({result.message, ui::Severity::Plain,
                            yearHeading(*run.session.study, *run.session.results) + QStringLiteral(" : ")
                                + QString::fromLatin1(runmsg::Title)});
        result.end = RunEnd::Computed;
    } else {
        run.sounds.play(QString());
        run.sounds.play(settings.sLFailure);
        result.message = QString::fromLatin1(runmsg::NotComputed);
        letWindowsPaint();
        run.notices.notify({result.message});
        run.window.unloadWindow();
        result.end = RunEnd::NotComputed;
    }
}

} // namespace

RunResult ID_COMPUTE_Click(ComputeSession &session, const grid::FlexGridModel &dapGrid, ComputeRunWindow &window,
                           ui::NoticeSink &notices)
{
    Run run{session, window, window.progress(), notices, ui::sounds(), {}, {}};

    // 1. The DAP sets. They replace the selection in memory only when the kernel runs, together with the
    // results: memory never pairs results with a selection they were not computed for.
    const DapChoice choice = dapChoiceForCompute(dapGrid, *session.CalChos);
    if (!choice.message.isEmpty()) {
        run.notices.notify({choice.message, choice.row >= 0 ? ui::Severity::Exclamation : ui::Severity::Information,
                            QStringLiteral("VORN")});
        run.result.message = choice.message;
        run.result.refusedRow = choice.row;
        run.result.refusedCol = choice.col;
        return run.result;
    }

    // The list this run offers when its window closes holds what the run finds: entries recorded before it (while
    // inputs were typed, by another window) are not its findings. They stay in the error log file.
    if (session.errors)
        session.errors->clear();
    startRun(run);
    // The new results' memory is made ready while the inputs load. Results held from an earlier run stay until
    // the kernel starts (an input that fails leaves them): made ready beside them, it would double the run's peak,
    // so then the reserve is made only as the kernel starts, on the memory they free.
    std::optional<vb::ArrayReserve> reserve;
    auto reserveResults = [&] {
        if (!reserve)
            reserve.emplace(expectedResultShapes(*session.study, choice.MtxDAP), resultLayouts(),
                            expectedSequelaTables(*session.study, choice.MtxDAP));
    };
    if (!heldResults(*session.results).held)
        reserveResults();
    const int errorsBefore = session.errors ? session.errors->count() : 0;
    if (const InputFailure failure = buildInputs(run); failure != InputFailure::None) {
        inputFailed(run, failure, errorsBefore);
        return run.result;
    }
    const bool kernelDone = runKernel(run, choice.MtxDAP, reserveResults);
    reserve.reset();
    if (run.result.end == RunEnd::CheckFailed)
        return run.result;

    run.p.setValue(10);
    run.p.setText(QStringLiteral("Completed  DALY Computation..."));
    const ResultArrays &results = *session.results;
    if (kernelDone && results.ArrYld.isAllocated() && results.ArrYll.isAllocated() && results.ArrDaly.isAllocated())
        run.result.store = storeRun(run, choice.MtxDAP);
    run.log.close();
    // The run's scratch and the results it replaced are freed: their memory goes back, not to the next run's peak.
    vb::giveBackFreeMemory();

    finishRun(run);
    return run.result;
}

} // namespace vorn
