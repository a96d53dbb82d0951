// Notices and questions shown through the prompter: the one place that knows their message-box codes.
#include "platform/ui/Notice.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

namespace {

int iconOf(Severity s)
{
    switch (s) {
    case Severity::Critical: return vbCritical;
    case Severity::Question: return vbQuestion;
    case Severity::Exclamation: return vbExclamation;
    case Severity::Information: return vbInformation;
    case Severity::Plain: break;
    }
    // Plain adds no icon bits, so the style carries buttons and default only.
    return 0;
}

int buttonsOf(Choices c)
{
    switch (c) {
    case Choices::OkCancel: return vbOKCancel;
    case Choices::YesNoCancel: return vbYesNoCancel;
    case Choices::YesNo: break;
    }
    return vbYesNo;
}

Prompter &use(Prompter *p)
{
    return p ? *p : prompter();
}

} // namespace

int msgStyle(const Notice &notice)
{
    return vbOKOnly + iconOf(notice.severity);
}

int msgStyle(const Question &question)
{
    // defaultChoice counts from 0 while the codes count from 1; any value other than 1 or 2
    // selects the first button.
    const int def = question.defaultChoice == 1   ? vbDefaultButton2
                    : question.defaultChoice == 2 ? vbDefaultButton3
                                                  : vbDefaultButton1;
    // The three parts use separate bits, so adding them loses nothing: YesNoCancel, Question and
    // default 2 give 3 + 32 + 512 = 547, from which msgDefaultIndex reads 2 again.
    return buttonsOf(question.choices) + iconOf(question.severity) + def;
}

Answer answerOf(int result, Choices choices)
{
    switch (result) {
    case vbYes:
    case vbOK: return Answer::Yes;
    case vbNo: return Answer::No;
    // With OkCancel the second button is the refusal, so Cancel becomes No there.
    case vbCancel: return choices == Choices::OkCancel ? Answer::No : Answer::Cancel;
    default: return choices == Choices::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

Answer DefaultAnswers::ask(const Question &question)
{
    // Takes the default from the finished style and maps it with answerOf, the same way as the
    // result of a box that was shown.
    return answerOf(msgDefaultResult(msgStyle(question)), question.choices);
}

void showNotices(const std::vector<Notice> &notices, Prompter &prompter)
{
    for (const Notice &n : notices)
        prompter.msgBox(n.text, msgStyle(n), n.title);
}

void showNotices(const std::vector<Notice> &notices)
{
    showNotices(notices, prompter());
}

void PrompterNotices::notify(const Notice &notice)
{
    use(m_prompter).msgBox(notice.text, msgStyle(notice), notice.title);
}

Answer PrompterQuestions::ask(const Question &question)
{
    const int style = msgStyle(question);
    // The choices are needed again here, because the result code alone does not say whether Cancel
    // means No.
    return answerOf(use(m_prompter).msgBox(question.text, style, question.title), question.choices);
}

int PrompterQuestions::choose(const ListQuestion &question)
{
    return use(m_prompter).chooseItem(question.text, question.items, question.current, question.title);
}

Questions &programQuestions()
{
    // Created at the first call and kept without a prompter of its own, so use() fetches the
    // program's prompter at every question.
    static PrompterQuestions questions;
    return questions;
}

} // namespace vorn::ui
