// Registration of the inputs window.
#include "workbench/WorkbenchForms.h"
#include "platform/ui/FormRegistry.h"

namespace vorn {

void registerWorkbenchForms(std::function<WorkbenchEnv()> env)
{
    ui::forms().registerForm(QStringLiteral("NewFrmInputs"),
                             [env] { return new NewFrmInputs(env(), ui::mainWindow()); });
}

} // namespace vorn
