// Registration of the inputs window.
#include "workbench/WorkbenchForms.h"
#include <QApplication>
#include "platform/ui/FormRegistry.h"
#include "workbench/FrmAGFrctn.h"
#include "workbench/NewFrmInputs.h"

namespace vorn {

// Hands the form registry one factory for each of two windows; nothing is built yet, and env is
// captured by copy, so it outlives this call.
void registerWorkbenchForms(std::function<WorkbenchEnv()> env)
{
    ui::forms().registerForm(QStringLiteral("NewFrmInputs"),
                             [env] { return new NewFrmInputs(env(), ui::mainWindow()); });
    ui::forms().registerForm(QStringLiteral("FrmAGFrctn"), [] { return new FrmAGFrctn(QApplication::activeWindow()); });
}

} // namespace vorn
