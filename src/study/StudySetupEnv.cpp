// StudySetupEnv: showing a step's report and resetting the study arrays.
#include "study/StudySetupEnv.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/MessageSink.h"
#include "platform/ui/Prompter.h"

namespace vorn {

namespace {

class PrompterSink : public MessageSink
{
public:
    explicit PrompterSink(ui::Prompter &p) : m_p(p) {}
    void showMessage(const QString &text) override { m_p.msgBox(text); }

private:
    ui::Prompter &m_p;
};

} // namespace

void presentReport(const StudyReport &report, const StudySetupEnv &env, ui::Prompter &prompter)
{
    for (const StudyMessage &m : report.messages)
        prompter.msgBox(m.text, m.style, m.title);
    if (env.hooks.setMenuEnabled)
        for (const MenuEffect &e : report.menus)
            env.hooks.setMenuEnabled(e.item, e.enabled);
}

void resetStudyArrays(StudySetupEnv &env)
{
    ResetStudyArrays(env.ctx);
    if (env.hooks.resetResultArrays)
        env.hooks.resetResultArrays();
}

AsgBuilder studyAsgBuilder(ui::Prompter &prompter)
{
    return [&prompter](const vb::Variant &def, int code, vb::Variant &result) {
        PrompterSink sink(prompter);
        return ASGDfn(def, code, result, vb::Variant(), &sink);
    };
}

} // namespace vorn
