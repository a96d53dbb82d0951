// ComputeRun: the DALY computation run behind "Compute DALYs" (ID_COMPUTE_Click): the DAP choice, every input
// build, the kernel, the storing of the results, the timing log, the sounds and the closing message.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "results/ComputeProgress.h"
#include "results/ComputeSession.h"
#include "results/ResultStore.h"
#include <QString>

namespace vorn {

// What the run does to the computation window; the window implements it, tests record it.
class ComputeRunWindow
{
public:
    virtual ~ComputeRunWindow() = default;
    virtual ComputeProgress &progress() = 0;
    virtual void showComputingFace() = 0; // grid and buttons hidden, the progress frame shown
    virtual void hideFrame() = 0;
    virtual void unloadWindow() = 0; // the window closes (its unload asks about the error list)
};

enum class RunEnd {
    NoSelection, // the DAP choice was refused; the window stays open
    InputFailed, // an input could not be built (RunResult::failure says which)
    CheckFailed, // the kernel's input check failed; the check table goes to the error window
    Computed,    // DALY results were computed (see store for what was stored)
    NotComputed, // no DALY results
};

// The input a run could not build (InputFailed), in the run's order.
enum class InputFailure {
    None,
    Demography,    // the population and death arrays
    AgeAtDeath,    // the average age at death
    DeathsByCause, // the deaths by cause
    Epidemiology,  // the disability weights and epidemiological inputs
};

// The result cells a computation left without a value (Null where a number belongs, sequela tables aside).
struct ResultHoles {
    qint64 yld = 0, yll = 0, daly = 0;
    qint64 total() const { return yld + yll + daly; }
};

struct RunResult {
    RunEnd end = RunEnd::NoSelection;
    InputFailure failure = InputFailure::None;
    StoreOutcome store;
    ResultHoles holes; // of the computed results
    QString message;   // the last message shown
    // A DAP set refused for a parameter outside its range: the grid cell to go back to.
    int refusedRow = -1, refusedCol = -1;
};

// Runs the computation for the DAP sets marked in the grid, in the current mode (session.flags->CalChos).
// Its messages go to notices at once, in the order the run reaches them (the window closes part-way and asks
// its own question as it does), and sounds through the program's sound service.
// The run ends the window in every case but a refused DAP choice. The chosen sets become MtxDAP, and earlier
// results are emptied, when the kernel is about to run (an input that fails to build leaves both as they were);
// nothing is stored unless the kernel completed: results never go to the tables under a DAP selection
// they were not computed for. Storing is one transaction: all of this run's rows, or none. The closing message
// says what was stored, which (year, BPU, DAP) combinations kept their earlier results instead, or that nothing
// was stored. The busy sound is stopped on every way out.
RunResult ID_COMPUTE_Click(ComputeSession &session, const grid::FlexGridModel &dapGrid, ComputeRunWindow &window,
                           ui::NoticeSink &notices);

ResultHoles resultHoles(const ResultArrays &results);

// The closing message of a computation that produced DALY results: "complete" alone only without holes; with
// them it says how many cells have no value and that the error list names them.
QString completionMessage(const StoreOutcome &store, const ResultHoles &holes = {});

// The window's unload: the Sprague panels are released, then the error list is offered ("Few errors occured
// during DALY calculation, do you wish to view them" for several, "An error occured during DALY calculation, do you
// wish to view it" for one; Yes and No, title "DALY Calculation", asked through questions); Yes shows the error
// window. The list is emptied.
void computeWindowUnload(ComputeSession &session, ui::Questions &questions);

// Messages of the run, exactly as shown.
namespace runmsg {
inline constexpr const char *Complete = "Calculation of DALY is complete.  Results are stored in tables ";
inline constexpr const char *NotComputed = "Calculation of Daly are not computed ";
inline constexpr const char *Title = "Daly Computation";
inline constexpr const char *FailureA
    = "Demographic Inputs could not be built as data for Population Or ASDR(Mortality "
      "Rate) may not be present. Computation of DALY cannot proceed further";
inline constexpr const char *FailureB = "AGD Array could not be built. Computation of DALY cannot proceed further";
inline constexpr const char *FailureC = "DBC Array could not be built. Computation of DALY cannot proceed further";
inline constexpr const char *FailureD = "ADWIP Array could not be built. Computation of DALY cannot proceed further";
// After the list of kept combinations: what the user can do about them, through menu items that exist.
inline constexpr const char *ReplaceKept
    = "The reports show the results of this computation while they are in memory; Compute > Load Stored Results "
      "brings back the kept ones. Stored results are never overwritten: to store new results, compute under a DAP "
      "set that has no stored results. Only if these combinations themselves must be stored again, empty the result "
      "tables with File > Zap > All Study Data, which deletes every stored input too (File > Export > Study Data > "
      "All Study Data keeps a copy of them first), and compute again.";
inline constexpr const char *StoreFailed = "Calculation of DALY is complete, but the results could not be stored. "
                                           "Nothing of this computation was stored in the result tables.";
} // namespace runmsg

} // namespace vorn
