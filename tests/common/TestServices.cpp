#include "TestServices.h"
#include "platform/ui/QtServices.h"
#include <QCoreApplication>
#include <QEvent>

namespace vorn::ui {

TestServices::TestServices(FailureHandler failure) : prompter(failure)
{
    // A test that ends its doubles early falls back to the real services, as the program would.
    installQtServices();
    m_saved = uiServices();
    UiServices &s = uiServices();
    s.prompter = &prompter;
    s.clipboard = &clipboard;
    s.printer = &printer;
    s.sounds = &sounds;
    s.help = &help;
    s.forms = &forms;
    if (failure)
        s.testFailure = std::move(failure);
    forms.setRequireModalHooks(true);
}

TestServices::~TestServices()
{
    // Forms first: closing them may still show boxes or play sounds through the doubles.
    forms.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UiServices &s = uiServices();
    s.prompter = m_saved.prompter;
    s.clipboard = m_saved.clipboard;
    s.printer = m_saved.printer;
    s.sounds = m_saved.sounds;
    s.help = m_saved.help;
    s.forms = m_saved.forms;
    s.testFailure = m_saved.testFailure;
    s.applicationTitle = m_saved.applicationTitle;
    s.mainWindow = m_saved.mainWindow;
}

} // namespace vorn::ui
