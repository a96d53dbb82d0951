// DemographyForms: what the demographic tools' windows need of the program, and their registration with the form
// registry (frmInterpolate, frmPopDthAS, frmShowRsltpopdth, frmoiagd, frmPopPrymd, frmToolsPP).
#pragma once
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Progress.h"
#include "platform/value/Variant.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include <cstdint>
#include <functional>

namespace vorn {

struct DemographyEnv {
    VornSettings *settings = nullptr;
    StudyContext *ctx = nullptr;
    int16_t *iPopDth = nullptr;         // 1 population, 2 deaths: set by the View menu before frmPopDthAS shows
    int16_t *iCrntBpu = nullptr;        // the BPU the pyramid shows
    ui::CommonDialog *dialog = nullptr; // the main window's shared file dialog
    // The study's population by age group as read from the database (year, BPU, group, column).
    std::function<vb::Variant()> buildPopulation;
    ui::Progress *progress = nullptr; // the main window's progress bar, shown while the pyramid is drawn
};

// The file the user picks to import from in the main window's file dialog, opened in the settings' import
// folder; empty when the user cancels.
QString chooseImportSource(const DemographyEnv &env);

// Registers the windows; env is asked for the program's state each time a window is made. drawPyramid receives
// the Results menu's drawing of the pyramid of the BPU at iCrntBpu (kept when a test has set it first).
void registerDemographyForms(std::function<DemographyEnv()> env, std::function<void()> &drawPyramid);

namespace demogform {
inline constexpr const char *frmInterpolate = "frmInterpolate";
inline constexpr const char *frmPopDthAS = "frmPopDthAS";
inline constexpr const char *frmShowRsltpopdth = "frmShowRsltpopdth";
inline constexpr const char *frmoiagd = "frmoiagd";
inline constexpr const char *frmPopPrymd = "frmPopPrymd";
inline constexpr const char *frmToolsPP = "frmToolsPP";
} // namespace demogform

} // namespace vorn
