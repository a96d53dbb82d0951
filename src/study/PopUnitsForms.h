// PopUnitsForms: the population units window and the age-interval presets window in the form registry.
#pragma once
#include "study/StudySetupEnv.h"
#include <functional>

namespace vorn {

// The registry name of the population units window (the shell's formname::defpopunits).
inline constexpr const char *kDefpopunitsForm = "defpopunits";

// Registers defpopunits (modeless, over the study env makeEnv gives when it is created) and FiveYrAg (over the
// env's settings).
void registerPopUnitsForms(const std::function<StudySetupEnv()> &makeEnv);

} // namespace vorn
