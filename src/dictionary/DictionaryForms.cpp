// Registration of the dictionary windows.
#include "dictionary/DictionaryForms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"

namespace vorn {

// Each factory captures its own copy of the environment, so a window can be created long after
// this call returns and its arguments are gone.
void registerDictionaryForms(const DictionaryEnv &editor, const OutlineEnv &outline)
{
    ui::forms().registerForm(QStringLiteral("FRMBULDMAINCLDIC"),
                             [editor] { return new FRMBULDMAINCLDIC(editor, ui::mainWindow()); });
    ui::forms().registerForm(QStringLiteral("frmCOB"), [outline] { return new frmCOB(outline); }, {true});
}

} // namespace vorn
