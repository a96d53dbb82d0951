// The computation host: the session over the program's state and the builders' own arrays.
#include "results/ComputeHost.h"
#include "results/ResultsMenu.h"

namespace vorn {

ComputeHost::ComputeHost(const Program &p) : inputs(p.inputs)
{
    session.settings = &p.settings;
    session.studyDb = &p.db;
    session.study = &p.ctx;
    session.results = &p.results;
    session.errors = &p.errors;
    session.CalChos = &p.CalChos;
    session.SqlaDblClk = &p.SqlaDblClk;
    session.iRsltKind = &p.iRsltKind;
    // Unlike the pointers above, this one leads to the host's own member.
    session.MtxKrnlChk = &MtxKrnlChk;
    session.ArrADWIP = &inputs.ArrADWIP;
    session.ArrDBC = &inputs.ArrDBC;
    // Captures this host, so the session must not call it once the host is gone.
    session.releaseSpraguePanels = [this] { EraseSpragueCoefficients(panels); };
    // Built after the session's pointers are set, because the builders work through it; m_builders
    // owns them and the session only borrows the pointer.
    m_builders = std::make_unique<StudyInputBuilders>(session, inputs, panels, &m_boxes);
    session.builders = m_builders.get();
}

void ComputeHost::registerForms(ui::FormRegistry &forms)
{
    registerResultForms(forms, session);
}

} // namespace vorn
