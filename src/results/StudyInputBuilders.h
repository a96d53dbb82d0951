// StudyInputBuilders: the computation run's inputs built from the study database by the program's input builders
// (population and deaths by single year, average age at death, deaths by cause, epidemiology and weights).
#pragma once
#include "compinputs/CauseOfDeath.h"
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "results/ComputeSession.h"
#include <optional>

namespace vorn {

class StudyInputBuilders : public ComputeInputBuilders
{
public:
    // inputs and panels are the program's (they outlive the run); messages receives the builders' boxes.
    StudyInputBuilders(ComputeSession &session, CompInputs &inputs, SpragueCoefficients &panels,
                       ui::NoticeSink *messages);

    bool CheckDatpop() override;
    // The Sprague panels are loaded from the setup file first when they are not in memory.
    bool buildPopulationAndDeaths() override;
    bool FnArrAgd() override;
    void FnChkCSMTotals() override;
    bool DBCProc(ui::Progress *progress) override;
    bool FnArrADW(ui::Progress *progress) override;
    void kernelArrays(KernelInputs &in) override;

private:
    InputRun run(ui::Progress *window) const;

    ComputeSession &m_session;
    CompInputs &m_inputs;
    SpragueCoefficients &m_panels;
    ui::NoticeSink *m_messages;
    std::optional<CsmRows> m_csmRows; // read by FnChkCSMTotals, used once by DBCProc
};

} // namespace vorn
