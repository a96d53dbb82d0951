// The computation run's input steps over the program's input builders.
#include "results/StudyInputBuilders.h"
#include "compinputs/AgeAtDeath.h"
#include "compinputs/CauseOfDeath.h"
#include "compinputs/EpiInputs.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "platform/ui/Notice.h"
#include "results/ComputeProgress.h"
#include "studydb/StudyLoaders.h"

namespace vorn {

// Supplies the computation run with its inputs by handing the session's study, database and
// settings to the free builder functions. Population and deaths go into the study context as
// ArrPop4D and ArrDth4D; FnArrAgd reads ArrDth4D from there, so buildPopulationAndDeaths has to
// run before it. FnChkCSMTotals leaves its rows for DBCProc. The later builders are given
// m_inputs, from which kernelArrays takes the three arrays the kernel needs, so it belongs at the
// end.
StudyInputBuilders::StudyInputBuilders(ComputeSession &session, CompInputs &inputs, SpragueCoefficients &panels,
                                       ui::NoticeSink *messages)
    : m_session(session), m_inputs(inputs), m_panels(panels), m_messages(messages)
{
}

InputRun StudyInputBuilders::run(ui::Progress *window) const
{
    InputRun r;
    r.errors = m_session.errors;
    r.messages = m_messages;
    // CalChos is optional in the session: without it the builders are given 0.
    r.CalChos = m_session.CalChos ? *m_session.CalChos : int16_t(0);
    r.computeWindow = window;
    return r;
}

bool StudyInputBuilders::CheckDatpop()
{
    StudyReport report;
    const bool ok = vorn::CheckDatpop(m_session.studyDb->dbMain, *m_session.study, report);
    // The messages go out whatever the result, so a check that passes can still show some.
    for (const ui::Notice &n : report.messages)
        ui::notify(m_messages, n);
    return ok;
}

bool StudyInputBuilders::buildPopulationAndDeaths()
{
    StudyContext &ctx = *m_session.study;
    db::Database &db = m_session.studyDb->dbMain;
    const vb::Variant byGroup = Build4DArrPopData(db, ctx, m_session.errors);
    if (!byGroup.isArray())
        return false;
    // The panels outlive this object, so the setup file is read only while they are not loaded; a
    // failed load ends the step before either study array is replaced.
    if (!m_panels.loaded()
        && LoadSpragueCoefficients(setupFilePath(*m_session.settings), m_panels, m_messages) != PanelLoad::Loaded)
        return false;
    // The first-interval choice from the study's own population age groups, as the start-up takes it: the same
    // study computes the same in every session.
    InitPndAgeCode(db, ctx, *m_session.settings, m_messages);
    const InputRun r = run(nullptr);
    ctx.ArrPop4D = Build4DArrSnglYr(byGroup, *m_session.settings, ctx, m_panels, r, QStringLiteral("DatPOP"));
    const vb::Variant deaths = Build4DArrDthData(db, ctx, r);
    ctx.ArrDth4D = Build4DArrSnglYr(deaths, *m_session.settings, ctx, m_panels, r, QStringLiteral("DatASDR"));
    return ctx.ArrPop4D.isArray();
}

bool StudyInputBuilders::FnArrAgd()
{
    StudyContext &ctx = *m_session.study;
    return vorn::FnArrAgd(ctx.ArrDth4D, ctx, *m_session.settings, m_inputs, run(nullptr));
}

void StudyInputBuilders::FnChkCSMTotals()
{
    // The rows are kept for DBCProc, which comes next in the run: the table is read once.
    m_csmRows = readCsmRows(m_session.studyDb->dbMain, *m_session.study);
    vorn::FnChkCSMTotals(*m_csmRows, *m_session.study, m_session.errors);
}

bool StudyInputBuilders::DBCProc(ui::Progress *progress)
{
    if (!m_csmRows)
        return vorn::DBCProc(m_session.studyDb->dbMain, *m_session.study, m_inputs, run(progress));
    const CsmRows rows = std::move(*m_csmRows);
    // Moving from an optional leaves it engaged: without the reset a second call would work on
    // moved-from rows instead of reading the table.
    m_csmRows.reset();
    return vorn::DBCProc(rows, *m_session.study, m_inputs, run(progress));
}

bool StudyInputBuilders::FnArrADW(ui::Progress *progress)
{
    const InputRun r = run(progress);
    // W is an input of the weights builder below, so it has to be built first.
    const vb::Variant W = FnArrDwt(m_session.studyDb->dbMain, *m_session.study, m_inputs, r);
    return vorn::FnArrADW(m_session.studyDb->dbMain, *m_session.study, m_inputs, W, r);
}

void StudyInputBuilders::kernelArrays(KernelInputs &in)
{
    in.ArrADWIP = arrayOf(m_inputs.ArrADWIP);
    in.ArrAGD = arrayOf(m_inputs.ArrAGD);
    in.ArrDBC = arrayOf(m_inputs.ArrDBC);
}

} // namespace vorn
