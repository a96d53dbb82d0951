// Initialiser: the main window's timer handler that reads the settings, checks the study database, switches the
// menus and loads the current study; with the setup-file question, the error-list offer and CheckDatpop.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"
#include <QString>
#include <functional>

namespace vorn {

// Timer1_Timer: one run of the initialiser. Its steps:
//  1. reply and the check result True, progress range 0 to 7, the busy sound started;
//  2. the progress bar shown (value 1) only when the setup file's first line is exactly "[VORN]" and the
//     Preferences dialog was never shown or holds unapplied changes (which are then marked applied);
//  3. the program-folder step: the setup file read (its messages shown; reply False when the database it names
//     is unusable), or, when it is missing, the setup-file question; after its Yes the loading is skipped;
//  4. the structure check of the database the settings name (bar 2): failed, the Failed pattern, MtxDAP
//     emptied and straight to the end (no captions, no error-list offer, the busy sound plays out); passed,
//     the Ready pattern, the column-width start values, the input tables and built-in DAP sets (bar 3);
//  5. with reply True, the current study (bar 4 after its age groups, 5 after its demographic parameters),
//     stopping where there is no current study or no cause; the population and death arrays when the study
//     has BPUs and population and death rates; with reply False, the setup-file question instead;
//  6. bar 6 and the Results menu's level captions;
//  7. the error list offered when it holds entries (then emptied);
//  8. the busy sound stopped, bar 7 and hidden; the timer switched off (also after an error).
// An error raised by the initialiser itself ends it: 401 hides the Preferences dialog, any other shows
// "Err number : " with the number, five blanks and the description; the error list keeps its entries.
void Timer1_Timer(AppState &state, ShellHost &host);

// trapini: the setup-file question. Yes applies the No-setup pattern and returns true; No ends the program
// (host.endProgram()) and returns false.
bool trapini(ShellHost &host);

// CheckDatpop: the current study has population and death-rate rows (see studydb's CheckDatpop); an error shows
// its description and gives False.
bool CheckDatpop(AppState &state, ShellHost &host);

// The error-list offer after loading or computing: with more than one entry "Few errors occured during <during>,
// do you wish to view them", with one (whose number is set) "An error occured during <during>, do you wish to
// view it"; Yes/No, no icon; afterAnswer runs once it is answered. Yes shows the error window modeless. The list is emptied afterwards (also when its
// only entry is empty, without a question). Returns whether the window was shown.
// The window's show may raise error 401 (a modal window is open); the list then keeps its entries.
bool offerErrorList(AppState &state, const QString &during, const QString &title,
                    const std::function<void()> &afterAnswer = {});

// The age-sex label builder the study loaders use (the computation inputs' ASGDfn), its messages shown in boxes.
AsgBuilder asgBuilder();

} // namespace vorn
