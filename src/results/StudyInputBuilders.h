// StudyInputBuilders: the computation run's inputs built from the study database by the program's input builders
// (population and deaths by single year, average age at death, deaths by cause, epidemiology and weights).
#pragma once
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "results/ComputeSession.h"

namespace vorn {

class StudyInputBuilders : public ComputeInputBuilders
{
public:
    // inputs and panels are the program's (they outlive the run); messages receives the builders' boxes.
    StudyInputBuilders(ComputeSession &session, CompInputs &inputs, SpragueCoefficients &panels,
                       MessageSink *messages);

    bool CheckDatpop() override;
    // The Sprague panels are loaded from the setup file first when they are not in memory.
    bool buildPopulationAndDeaths() override;
    bool FnArrAgd() override;
    void FnChkCSMTotals() override;
    bool DBCProc(ComputeProgress *progress) override;
    bool FnArrADW(ComputeProgress *progress) override;
    void kernelArrays(KernelInputs &in) override;

private:
    InputRun run(InputProgress *window) const;

    ComputeSession &m_session;
    CompInputs &m_inputs;
    SpragueCoefficients &m_panels;
    MessageSink *m_messages;
};

// The builders' message boxes shown through the program's prompter, with their style and title.
class PrompterMessageBoxes : public MessageBoxSink
{
public:
    void showMessageBox(const QString &text, int style, const QString &title) override;
};

} // namespace vorn
