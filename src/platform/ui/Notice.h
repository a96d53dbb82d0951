// Notice: a message box that code without a window asks for — the one type for the boxes of every layer below
// the windows, the one sink they are sent to and the one way they are shown.
#pragma once
#include "platform/ui/MsgBoxCodes.h"
#include <QString>
#include <utility>
#include <vector>

namespace vorn::ui {

class Prompter;

// One box: text, style (the runtime's button and icon codes) and title (empty: the application's title).
struct Notice {
    Notice() = default;
    Notice(QString text, int style = vbOKOnly, QString title = {})
        : text(std::move(text)), style(style), title(std::move(title))
    {
    }

    QString text;
    int style = vbOKOnly;
    QString title;
};

// Where running code sends the boxes it shows at once (builders, the kernel, the result writers); the program
// shows them through the prompter, tests collect them, headless runs pass none.
class NoticeSink
{
public:
    virtual ~NoticeSink() = default;
    virtual void notify(const Notice &notice) = 0;
};

// Sends the notice to sink when there is one.
inline void notify(NoticeSink *sink, const Notice &notice)
{
    if (sink)
        sink->notify(notice);
}

// Shows each notice in order as a message box, through the given prompter or the program's.
void showNotices(const std::vector<Notice> &notices);
void showNotices(const std::vector<Notice> &notices, Prompter &prompter);

// The sink that shows every notice at once through a prompter (the program's when none is given, taken when the
// box is shown).
class PrompterNotices : public NoticeSink
{
public:
    PrompterNotices() = default;
    explicit PrompterNotices(Prompter &prompter) : m_prompter(&prompter) {}
    void notify(const Notice &notice) override;

private:
    Prompter *m_prompter = nullptr;
};

} // namespace vorn::ui
