// ScriptedUi: the scripted prompter and a recording sound player installed for as long as it lives, with failures
// reported into the running test. For tests of core code; window tests use ui::GTestServices, which adds the rest.
#pragma once
#include "ScriptedPrompter.h"
#include "RecordingSoundPlayer.h"
#include "platform/ui/UiServices.h"
#include <gtest/gtest.h>

namespace vorntest {

inline void gtestFailure(const QString &message)
{
    ADD_FAILURE() << message.toStdString();
}

class ScriptedUi
{
public:
    ScriptedUi()
    {
        m_prompter = vorn::ui::setPrompter(&prompter);
        m_sounds = vorn::ui::setSounds(&sounds);
    }
    ~ScriptedUi()
    {
        vorn::ui::setPrompter(m_prompter);
        vorn::ui::setSounds(m_sounds);
    }
    ScriptedUi(const ScriptedUi &) = delete;
    ScriptedUi &operator=(const ScriptedUi &) = delete;

    vorn::ui::ScriptedPrompter prompter{&gtestFailure};
    vorn::ui::RecordingSoundPlayer sounds;

private:
    vorn::ui::Prompter *m_prompter = nullptr;
    vorn::ui::SoundPlayer *m_sounds = nullptr;
};

} // namespace vorntest
