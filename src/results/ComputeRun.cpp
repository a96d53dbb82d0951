// The DALY computation run: DAP choice, input builds, kernel, storing, timing log, sounds and the closing message.
#include "results/ComputeRun.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "results/DapGrid.h"
#include "results/TimeLog.h"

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

// The builders' and the kernel's message boxes: OK only, the application's title.
class PrompterMessages : public MessageSink
{
public:
    void showMessage(const QString &text) override { ui::prompter().msgBox(text, ui::vbOKOnly); }
};

QString description(const VbError &e)
{
    return e.description().isEmpty() ? vb::errorText(e.number()) : e.description();
}

// One statement of the run: an error is recorded in the error list and the run goes on.
bool recorded(ErrList *errors, const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const VbError &e) {
        if (errors)
            errors->StoreError(e.number(), description(e), e.source());
    } catch (const std::exception &e) {
        if (errors)
            errors->StoreError(vb::err::InvalidCall, QString::fromLocal8Bit(e.what()), QStringLiteral("ID_COMPUTE_Click"));
    }
    return false;
}

// A build step: false when it says so or raises (the error is recorded).
bool built(ErrList *errors, const std::function<bool()> &fn)
{
    bool ok = false;
    recorded(errors, [&] { ok = fn(); });
    return ok;
}

constexpr int kKeptLinesShown = 20;

} // namespace

QString completionMessage(const StoreOutcome &store)
{
    if (store.attempted && !store.committed)
        return QString::fromLatin1(runmsg::StoreFailed);
    if (!store.anyKept())
        return QString::fromLatin1(runmsg::Complete);
    QStringList lines = store.keptLines();
    const int total = int(lines.size());
    if (total > kKeptLinesShown) {
        lines = lines.mid(0, kKeptLinesShown);
        lines << QStringLiteral("... and %1 more").arg(total - kKeptLinesShown);
    }
    const QString list = lines.join(QStringLiteral("\r\n"));
    if (store.rowsWritten() == 0)
        return QStringLiteral("Calculation of DALY is complete.  No results were stored: the result tables already "
                              "hold results for every year, BPU and DAP set computed, and these were kept and not "
                              "replaced:\r\n")
               + list;
    return QString::fromLatin1(runmsg::Complete)
           + QStringLiteral("\r\n\r\nResults stored earlier were kept and not replaced for these year, BPU and DAP "
                            "combinations:\r\n")
           + list;
}

void computeWindowUnload(ComputeSession &session)
{
    if (session.releaseSpraguePanels)
        session.releaseSpraguePanels();
    ErrList *errors = session.errors;
    if (!errors || errors->isEmpty())
        return;
    // A single error is offered too, whatever its source: an error the user never sees is an error lost.
    const QString question = errors->count() >= 2
                                 ? QStringLiteral("Few errors occured during DALY calculation, do you wish to view them")
                                 : QStringLiteral("An error occured during DALY calculation, do you wish to view it");
    const int answer = ui::prompter().msgBox(question, ui::vbYesNo, QStringLiteral("DALY Calculation"));
    if (answer == ui::vbYes && session.showErrorWindow)
        session.showErrorWindow(nullptr);
    errors->clear();
}

RunResult ID_COMPUTE_Click(ComputeSession &session, const grid::FlexGridModel &dapGrid, ComputeRunWindow &window)
{
    RunResult result;
    StudyContext &study = *session.study;
    VornSettings &settings = *session.settings;
    ErrList *errors = session.errors;
        ui::Prompter &prompter = ui::prompter();
    ui::SoundPlayer &sounds = ui::sounds();

    // 1. The DAP sets. They replace the selection in memory only when the kernel runs, together with the
    // results: memory never pairs results with a selection they were not computed for.
    const DapChoice choice = dapChoiceForCompute(dapGrid, *session.CalChos);
    if (!choice.message.isEmpty()) {
        prompter.msgBox(choice.message, ui::vbInformation, QString::fromLatin1(kSelectDapTitle));
        result.message = choice.message;
        return result;
    }

    // 2. The computing face, the log's start line, the busy sound, the first step.
    ComputeProgress &p = window.progress();
    window.showComputingFace();
    p.setBar(1);
    TimeLog log;
    recorded(errors, [&] {
        if (!log.open(statOutFilePath(settings, QString::fromLatin1(kTimeLogName))))
            throw VbError(vb::err::PathFileAccess, QStringLiteral("%1 could not be opened: %2")
                                                        .arg(QString::fromLatin1(kTimeLogName), log.errorString()),
                          QStringLiteral("ID_COMPUTE_Click"));
        log.writeStart(QDateTime::currentDateTime());
    });
    auto line = [&](const char *text) { log.writeStep(QString::fromLatin1(text), p.stepSeconds()); };
    sounds.play(settings.sLBussy);
    p.startStep();
    p.setStage(QStringLiteral("Loading population and Mortality data to Memory..."));

    auto fail = [&](char which, const char *text) {
        prompter.msgBox(QString::fromLatin1(text), ui::vbCritical, QString::fromLatin1(runmsg::Title));
        log.close();
        sounds.play(QString());
        window.unloadWindow();
        result.end = RunEnd::InputFailed;
        result.failure = which;
        result.message = QString::fromLatin1(text);
        return result;
    };
    ComputeInputBuilders &in = *session.builders;

    // 3. Population and deaths. A study without a population array stops here too, rather than computing
    // with the arrays of an earlier study.
    if (!built(errors, [&] { return in.CheckDatpop(); }))
        return fail('A', runmsg::FailureA);
    if (!built(errors, [&] { return in.buildPopulationAndDeaths(); }))
        return fail('A', runmsg::FailureA);
    p.endStep();
    line(timelog::Population);

    // 4. Average age at death (not timed).
    p.setBar(2);
    p.setStage(QStringLiteral("Computing  Age At Death Data..."));
    if (!built(errors, [&] { return in.FnArrAgd(); }))
        return fail('B', runmsg::FailureB);

    // 5. The cause-of-death totals check and deaths by cause.
    p.setBar(3);
    p.setStage(QStringLiteral("Computing  Age At Death Data..."));
    p.startStep();
    recorded(errors, [&] { in.FnChkCSMTotals(); });
    const bool modeShown = *session.CalChos == kModeQuick || *session.CalChos == kModeSensitivity;
    if (!built(errors, [&] { return in.DBCProc(modeShown ? &p : nullptr); }))
        return fail('C', runmsg::FailureC);
    p.endStep();
    line(timelog::CauseOfDeath);

    // 6. Disability weights and epidemiological inputs.
    p.setBarMax(13);
    p.setBar(4);
    p.startStep();
    if (!built(errors, [&] { return in.FnArrADW(modeShown ? &p : nullptr); }))
        return fail('D', runmsg::FailureD);
    p.endStep();
    line(timelog::Epidemiology);

    // 7.
    p.setBarMax(13);
    p.setBar(5);
    p.setStage(QStringLiteral("Completed Laoding Epidemological Data... "));
    p.setStage(QStringLiteral("Mapping Asgs ..."));
    p.repaintStage();

    // 8. The kernel, on emptied result arrays.
    p.startStep();
    ResultArrays &results = *session.results;
    study.MtxDAP = Variant(choice.MtxDAP);
    results.clearArrays();
    bool kernelDone = false;
    KernelInputs kin;
    recorded(errors, [&] {
        in.kernelArrays(kin);
        kin.IOrP = QStringLiteral("B");
        kin.VctrYrLst = arrayOf(study.VctrYrLst);
        kin.VctrBPULst = arrayOf(study.VctrBPULst);
        kin.MtxDAP = choice.MtxDAP;
        kin.MtxCobCd = arrayOf(study.MtxCobCd);
        kin.ArrAsgYld = arrayOf(study.ArrAsgYld);
        kin.ArrAsgYll = arrayOf(study.ArrAsgYll);
        const int16_t type = settings.iLTSType;
        if (type < 1 || type > 3)
            throw VbError(vb::err::InvalidCall,
                          QStringLiteral("The standard life table setting (%1) is not 1, 2 or 3").arg(type),
                          QStringLiteral("ID_COMPUTE_Click"));
        kin.MtxLTS = arrayOf(standardLifeTable(settings, type));
        PrompterMessages messages;
        try {
            BdnKernal(kin, results, *session.MtxKrnlChk, KernelContext{errors, &messages, &p, *session.CalChos});
            kernelDone = true;
        } catch (const VbError &e) {
            if (e.number() != kKernelCheckError)
                throw;
            result.end = RunEnd::CheckFailed;
        }
    });
    if (result.end == RunEnd::CheckFailed) {
        log.close();
        sounds.play(QString());
        window.unloadWindow();
        if (session.showErrorWindow)
            session.showErrorWindow(&*session.MtxKrnlChk);
        return result;
    }
    p.endStep();
    line(timelog::Kernel);
    if (!kernelDone)
        results.clearArrays();   // whatever the kernel left is not a result of this selection

    // 9 to 11. Storing, in one transaction.
    p.setBar(10);
    p.setStage(QStringLiteral("Completed  DALY Computation..."));
    if (kernelDone && results.ArrYld.isAllocated() && results.ArrYll.isAllocated() && results.ArrDaly.isAllocated()) {
        static const char *const stepText[] = {"Loading Yld results into Table...", "Loading YlL results into Table...",
                                               "Loading Daly results into Table..."};
        static const char *const stepLine[] = {timelog::StoreYld, timelog::StoreYll, timelog::StoreDaly};
        StoreSteps steps;
        steps.before = [&](int w) {
            if (w > 0)
                p.setBarMax(13);
            p.setBar(10 + w);
            p.setStage(QString::fromLatin1(stepText[w]));
            p.startStep();
        };
        steps.after = [&](int w) {
            p.endStep();
            line(stepLine[w]);
        };
        PrompterMessages messages;
        result.store = storeResults(session.studyDb->dbMain, results, choice.MtxDAP, labelSources(study), &p,
                                    &messages, steps);
    }
    log.close();

    // 12, 13.
    p.setBarMax(13);
    p.setBar(13);
    if (results.ArrDaly.isAllocated()) {
        window.hideFrame();
        sounds.play(QString());
        window.unloadWindow();
        const bool stored = !result.store.attempted || result.store.committed;
        sounds.play(stored ? settings.sLSuccess : settings.sLFailure);
        result.message = completionMessage(result.store);
        prompter.msgBox(result.message, ui::vbOKOnly);
        result.end = RunEnd::Computed;
    } else {
        sounds.play(QString());
        sounds.play(settings.sLFailure);
        result.message = QString::fromLatin1(runmsg::NotComputed);
        prompter.msgBox(result.message, ui::vbOKOnly);
        window.unloadWindow();
        result.end = RunEnd::NotComputed;
    }
    return result;
}

} // namespace vorn
