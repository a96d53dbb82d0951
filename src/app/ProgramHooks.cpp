// The builders of the computation inputs and the result grid behind the shell's hooks.
#include "app/ProgramHooks.h"
#include "app/AppState.h"
#include "app/ShellHost.h"
#include "compinputs/CauseOfDeath.h"
#include "compinputs/EpiInputs.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "results/ComputeHost.h"
#include "results/ResultsMenu.h"
#include "results/StudyInputBuilders.h"

namespace vorn {

namespace {

// Puts the builders of the computation inputs behind the shell's empty hooks. The lambdas hold the
// state's address and read its database, context and settings when they run, so they follow later
// changes, and the state must outlive them. Builders that take an InputRun get a new one for each
// call, and their messages go to one shared notices object.
ui::PrompterNotices &boxes()
{
    static ui::PrompterNotices sink;
    return sink;
}

// Copies CalChos at the moment of the call, so a run keeps the mode it began with. The bar is
// static because the run holds only its address.
InputRun runOf(AppState &state)
{
    static HostProgress bar; // ProgressBar1, in the View menu's mode (CalChos 0)
    InputRun r;
    r.errors = &state.errors;
    r.messages = &boxes();
    r.CalChos = state.menu.CalChos;
    r.mainWindow = &bar;
    return r;
}

// Both arguments share the type F, which is why callers wrap each lambda in the hook's exact
// std::function type; a bare lambda would not compile.
template <class F> void plug(F &hook, F real)
{
    if (!hook)
        hook = std::move(real);
}

} // namespace

void plugProgramHooks(AppState &state)
{
    ShellHooks &h = state.hooks;
    AppState *s = &state;
    plug(h.Build4DArrPopData,
         std::function<vb::Variant()>([s] { return Build4DArrPopData(s->db.dbMain, s->ctx, &s->errors); }));
    plug(h.InitPndAgeCode, std::function<void()>([s] { InitPndAgeCode(s->db.dbMain, s->ctx, s->settings, &boxes()); }));
    plug(h.Build4DArrSnglYr,
         std::function<vb::Variant(const vb::Variant &, const QString &)>([s](const vb::Variant &byGroup,
                                                                              const QString &table) -> vb::Variant {
             // The panels are read from the setup file on first use; the computation window releases them.
             SpragueCoefficients &panels = s->computeHost->panels;
             // A failed load gives an empty Variant and converts nothing. computeHost must already
             // exist here.
             if (!panels.loaded()
                 && LoadSpragueCoefficients(setupFilePath(s->settings), panels, &boxes()) != PanelLoad::Loaded)
                 return vb::Variant();
             return Build4DArrSnglYr(byGroup, s->settings, s->ctx, panels, runOf(*s), table);
         }));
    plug(h.Build4DArrDthData,
         std::function<vb::Variant()>([s] { return Build4DArrDthData(s->db.dbMain, s->ctx, runOf(*s)); }));
    // The weights come back through the reference argument, replacing what it held.
    plug(h.FnArrDwt, std::function<void(vb::Variant &)>([s](vb::Variant &dwt) {
             dwt = FnArrDwt(s->db.dbMain, s->ctx, s->inputs, runOf(*s));
         }));
    plug(h.FnArrADW, std::function<bool(const vb::Variant &)>([s](const vb::Variant &dwt) {
             return FnArrADW(s->db.dbMain, s->ctx, s->inputs, dwt, runOf(*s));
         }));
    plug(h.DBCProc, std::function<bool()>([s] { return DBCProc(s->db.dbMain, s->ctx, s->inputs, runOf(*s)); }));
    plug(h.Adwbpucollapse, std::function<void(vb::Variant &, int16_t, int16_t, int32_t)>(
                               [](vb::Variant &arr, int16_t bpu, int16_t measure, int32_t dap) {
                                   Adwbpucollapse(arr, bpu, measure, dap);
                               }));
}

} // namespace vorn
