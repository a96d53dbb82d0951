// Notice and Question: what code without a window has to tell the user or ask of them. Core code returns its
// notices with its outcome and asks its questions through a Questions callback; neither knows of message boxes.
// The window layer shows both through the prompter (PrompterNotices, PrompterQuestions), which alone turns them
// into the old runtime's button and icon codes.
#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vorn::ui {

class Prompter;

// How serious a notice or question is; the window layer shows it as the matching icon.
enum class Severity { Plain, Critical, Question, Exclamation, Information };

// One thing to tell: text, severity and title (empty: the application's title).
struct Notice {
    Notice() = default;
    Notice(QString text, Severity severity = Severity::Plain, QString title = {})
        : text(std::move(text)), severity(severity), title(std::move(title))
    {
    }

    QString text;
    Severity severity = Severity::Plain;
    QString title;
};

// The answers a question can have, in the order they are offered.
enum class Choices { YesNo, OkCancel, YesNoCancel };
// The answer given. OK counts as Yes; closing the box counts as the last choice (No, or Cancel where offered).
enum class Answer { Yes, No, Cancel };

// One question: text, the choices, which one Enter takes (0 = the first), severity and title.
struct Question {
    QString text;
    Choices choices = Choices::YesNo;
    int defaultChoice = 0;
    Severity severity = Severity::Plain;
    QString title;
};

// One choice from a list (a code page, a sheet): text, the items, the one selected first, title.
struct ListQuestion {
    QString text;
    QStringList items;
    int current = 0;
    QString title;
};

// The narrow callback through which core code asks while it works. The program answers through the prompter,
// tests with scripted answers, and a run without a user with each question's default.
class Questions
{
public:
    virtual ~Questions() = default;
    virtual Answer ask(const Question &question) = 0;
    // The index chosen, or -1 when nothing is (Cancel; and always where nobody can answer: what only the person
    // knows is not guessed).
    virtual int choose(const ListQuestion &) { return -1; }
    bool yes(const Question &question) { return ask(question) == Answer::Yes; }
};

// Answers every question with its default choice, telling no one (runs without a user).
class DefaultAnswers : public Questions
{
public:
    Answer ask(const Question &question) override;
};

// Where running code sends the notices it has at once (builders, the kernel, the result writers); the program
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

// Collects notices in order (a core routine's outcome, a test's record).
class NoticeList : public NoticeSink
{
public:
    void notify(const Notice &notice) override { items.push_back(notice); }
    std::vector<Notice> items;
};

// The runtime's message-box style a notice or question is shown with.
int msgStyle(const Notice &notice);
int msgStyle(const Question &question);
// The answer a message-box result stands for.
Answer answerOf(int msgBoxResult, Choices choices);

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

// Asks each question as a message box through a prompter (the program's when none is given).
class PrompterQuestions : public Questions
{
public:
    PrompterQuestions() = default;
    explicit PrompterQuestions(Prompter &prompter) : m_prompter(&prompter) {}
    Answer ask(const Question &question) override;
    int choose(const ListQuestion &question) override;

private:
    Prompter *m_prompter = nullptr;
};

// The questions a file reader asks deep inside any road that reads a file (a code page, a sheet, a decimal sign):
// through the program's prompter at the moment of asking, so the scripted prompter of a test answers them.
Questions &programQuestions();

} // namespace vorn::ui
