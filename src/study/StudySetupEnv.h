// StudySetupEnv: the shared state Study Setup works on and the shell effects it asks for, with the outcome of a
// tab's Apply and a helper to hand a step's menu switches to the shell.
#pragma once
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudyLoaders.h"
#include "studydb/StudyReport.h"
#include <QString>
#include <functional>
#include <vector>

namespace vorn {

// What Study Setup asks of the main window. An empty hook does nothing (a test may leave it out or record it).
struct StudySetupHooks {
    // Enables the main window's Timer1: the initialiser runs next and reloads the current study.
    std::function<void()> armInitialiser;
    // Switches a main-window menu item (named as the main window names it: mnu_res, mnu_study, ...).
    std::function<void(const QString &item, bool enabled)> setMenuEnabled;
    // Switches a toolbar button by its key ("Setup", "Dictionaries", "Close Database").
    std::function<void(const QString &key, bool enabled)> setToolbarButtonEnabled;
    // Captions the Results menu's level items (SetPAGCaptions).
    std::function<void(const PagCaptions &captions)> setPagCaptions;
    // Empties the result arrays ArrYld, ArrYll, ArrDaly (held by the computation), beside ResetStudyArrays.
    std::function<void()> resetResultArrays;
    // The study's units were reloaded: results in memory made for other units are put away, saying so.
    std::function<void()> unitsReloaded;
    // Abandons a new database (setup file copied back, dbMain closed, file deleted, initialiser re-armed,
    // bNewDB cleared). Returns false when a step failed; the window then stays open.
    std::function<bool()> abandonNewDatabase;
    // The window's sTxtNameforInputs when it closes (the inputs window's caption reads it).
    std::function<void(const QString &title)> setNameForInputs;
};

struct StudySetupEnv {
    VornSettings &settings;
    StudyDbState &db;
    StudyContext &ctx;
    StudySetupHooks hooks;
};

// Hands the report's menu switches to the hooks (the window shows its messages first).
void switchReportMenus(const StudyReport &report, const StudySetupEnv &env);

// What a tab's Apply comes to: whether it stored, and what to tell the user, in order.
struct ApplyOutcome {
    bool stored = false;
    std::vector<ui::Notice> notices;
};

// ResetStudyArrays on the study context, and the result arrays through the hook; the DAP sets chosen (MtxDAP) stay.
void resetStudyArrays(StudySetupEnv &env);

// The age-sex label builder (ASGDfn) the loaders take; its messages go to messages (none when null).
AsgBuilder studyAsgBuilder(ui::NoticeSink *messages);

// The title of the boxes the window's handlers show for their run-time errors.
inline constexpr const char *kDefinestudyTitle = "Definestudy";

} // namespace vorn
