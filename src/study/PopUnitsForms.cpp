// PopUnitsForms: registering the population units and age-interval windows.
#include "study/PopUnitsForms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include "study/FiveYrAg.h"
#include "study/defpopunits.h"

namespace vorn {

void registerPopUnitsForms(const std::function<StudySetupEnv()> &makeEnv)
{
    ui::forms().registerForm(QString::fromLatin1(kDefpopunitsForm),
                             [makeEnv] { return new defpopunits(makeEnv(), ui::mainWindow()); });
    registerFiveYrAg(makeEnv().settings);
}

} // namespace vorn
