// ComputeHost: what the computation and stored-results windows need beside the program's shared state (the input
// builders with their arrays and Sprague panels, the kernel's check table), and the session over both.
#pragma once
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "results/ComputeSession.h"
#include "results/StudyInputBuilders.h"
#include <memory>

namespace vorn {

namespace ui {
class FormRegistry;
}

class ComputeHost
{
public:
    // The program's state the windows work on; it must outlive the host.
    struct Program {
        VornSettings &settings;
        StudyDbState &db;
        StudyContext &ctx;
        ResultArrays &results;
        ErrList &errors;
        int16_t &CalChos; // FRMMAINMENU.CalChos
        bool &SqlaDblClk; // FRMMAINMENU.SqlaDblClk
        int16_t &iRsltKind;
        CompInputs &inputs; // ArrAGD, ArrDBC, ArrDwt, ArrADWIP, shared with the View menu's input views
    };
    explicit ComputeHost(const Program &program);
    ComputeHost(const ComputeHost &) = delete;
    ComputeHost &operator=(const ComputeHost &) = delete;

    // Registers frmCompDALY, frmLoadStatus, FrmShwCntMem and frmShowRslt over the session.
    void registerForms(ui::FormRegistry &forms);

    ComputeSession session;     // set showErrorWindow and mainProgress as the shell provides them
    CompInputs &inputs;         // ArrAGD, ArrDBC, ArrDwt, ArrADWIP as the last build left them
    SpragueCoefficients panels; // loaded on first use, released when the computation window closes
    vb::VArray MtxKrnlChk;

private:
    ui::PrompterNotices m_boxes;
    std::unique_ptr<StudyInputBuilders> m_builders;
};

} // namespace vorn
