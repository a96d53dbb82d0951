// Notices shown through the prompter.
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

void showNotices(const std::vector<Notice> &notices, Prompter &prompter)
{
    for (const Notice &n : notices)
        prompter.msgBox(n.text, n.style, n.title);
}

void showNotices(const std::vector<Notice> &notices)
{
    showNotices(notices, prompter());
}

void PrompterNotices::notify(const Notice &notice)
{
    Prompter &p = m_prompter ? *m_prompter : prompter();
    p.msgBox(notice.text, notice.style, notice.title);
}

} // namespace vorn::ui
