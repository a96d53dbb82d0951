// ComputeSession: the program state the DALY computation, the stored-results loader and the result grid work on,
// and the computation inputs they call.
#pragma once
#include "compinputs/ErrList.h"
#include "kernel/BurdenKernel.h"
#include "kernel/ResultArrays.h"
#include "platform/ui/Progress.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include <cstdint>
#include <functional>

namespace vorn {

namespace grid {
class FlexGrid;
}

// Storage for the main window's switches where no main window holds them (tests, headless runs); a session points
// at the program's own variables, or at one of these through bindFlags().
struct ComputeFlags {
    int16_t CalChos = 0;     // 1 quick, 2 sensitivity, 0 otherwise
    bool SqlaDblClk = false; // the result grid's sequela double-click is on
    int16_t iRsltKind = 0;   // what the result grid's BPU view shows (0, 1, 3 to 7)
    vb::VArray MtxKrnlChk;   // the kernel's input check table of the last run
};

// The computation inputs, built from the study database in the run's order. The program's builders implement
// this; tests pass fakes. Each build returns false when it could not build its array; errors it raises are
// recorded by the run and count as a failed build.
class ComputeInputBuilders
{
public:
    virtual ~ComputeInputBuilders() = default;
    // True when the current study has population and death-rate rows.
    virtual bool CheckDatpop() = 0;
    // Build4DArrPopData; when it gave a population array, the single-year population ArrPop4D and deaths
    // ArrDth4D (Build4DArrSnglYr of Build4DArrDthData). False when the study has no population array.
    virtual bool buildPopulationAndDeaths() = 0;
    virtual bool FnArrAgd() = 0;
    virtual void FnChkCSMTotals() = 0;
    // DBCProc and FnArrADW(FnArrDwt()) report on the computation window in modes 1 and 2.
    virtual bool DBCProc(ui::Progress *progress) = 0;
    virtual bool FnArrADW(ui::Progress *progress) = 0;
    // The kernel's input arrays as the builders left them (ArrADWIP, ArrAGD, ArrDBC).
    virtual void kernelArrays(KernelInputs &in) = 0;
};

// What the windows of the computation and of the stored results are given. Every pointer must be set, except
// builders (only the computation run needs it), mainProgress and the input arrays.
struct ComputeSession {
    VornSettings *settings = nullptr;
    StudyDbState *studyDb = nullptr;
    StudyContext *study = nullptr;
    ResultArrays *results = nullptr;
    ErrList *errors = nullptr;
    ComputeInputBuilders *builders = nullptr;
    // The main window's switches: FRMMAINMENU.CalChos, .SqlaDblClk, the result kind iRsltKind, and the kernel's
    // check table MtxKrnlChk.
    int16_t *CalChos = nullptr;
    bool *SqlaDblClk = nullptr;
    int16_t *iRsltKind = nullptr;
    vb::VArray *MtxKrnlChk = nullptr;
    ui::Progress *mainProgress = nullptr; // the main window's program-wide bar ProgressBar1
    // The computation inputs the result grid's input views show (kinds 0 and 1); may be null.
    const vb::Variant *ArrADWIP = nullptr;
    const vb::Variant *ArrDBC = nullptr;
    // The error window frmgridtest: shown with the error list, or with a table written into its grid
    // (the kernel's check table). Empty: nothing is shown.
    std::function<void(const vb::VArray *table)> showErrorWindow;
    // The shared grid pop-up menu (mnupopup.doPop): the grid and the mouse button pressed on it. Empty: none.
    std::function<void(grid::FlexGrid &grid, int button)> doPop;
    // The computation window releases the Sprague panels when it closes.
    std::function<void()> releaseSpraguePanels;

    void bindFlags(ComputeFlags &f)
    {
        CalChos = &f.CalChos;
        SqlaDblClk = &f.SqlaDblClk;
        iRsltKind = &f.iRsltKind;
        MtxKrnlChk = &f.MtxKrnlChk;
    }
};

// The study lists of the context as the label builder and the writers read them (MtxDAP from the context).
LabelSources labelSources(const StudyContext &study);
// A context list as an array (unallocated when it holds none).
vb::VArray arrayOf(const vb::Variant &v);

} // namespace vorn
