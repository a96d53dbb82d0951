// The calculator windows in the form registry: frmYLLCal (YLL, IYLD and PYLD, by the menu's calculator mode)
// and frmDALYCal, multiple-document children of the main window.
#pragma once
#include "calculators/CalcAgeDefs.h"
#include "platform/value/Step.h"
#include "setup/VornSettings.h"
#include <cstdint>
#include <functional>

namespace vorn {

// What the calculators use of the program: the settings (ToolDecPlcs, the standard life tables), the error list
// the formulas record into, the menu's calculator mode and the life-table choice of the Preferences dialog.
struct CalculatorEnv {
    VornSettings &settings;
    vb::ErrorSink &errors;
    int16_t &iCalMode;
    // The type the Preferences' option buttons show: 1 TAV, 2 user-defined, 3 ZEV, 0 none.
    std::function<int()> lifeTableType;
};

// The standard life table the Preferences choose at this moment (not an array: none).
vb::Variant calculatorLifeTable(const CalculatorEnv &env);

// Registers frmYLLCal and frmDALYCal under their form names; the definitions both windows share live as long
// as the registration.
void registerCalculatorForms(const CalculatorEnv &env);

} // namespace vorn
