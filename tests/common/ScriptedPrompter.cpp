/*
 * Stands in for the user: a test queues answers, and each box the code under test opens takes the
 * oldest answer of its own kind. Open and save dialogs share one queue; message boxes, input boxes
 * and lists have one each. Every box is recorded in m_boxes, answered or not. A box without an
 * answer, or one that does not fit its answer, is reported through fail, yet still returns a
 * result so that the code under test can go on. The destructor reports the answers left over.
 */
#include "ScriptedPrompter.h"
#include <QFileInfo>
#include <algorithm>

namespace vorn::ui {

namespace {

QString resultName(int r)
{
    switch (r) {
    case vbOK: return QStringLiteral("vbOK");
    case vbCancel: return QStringLiteral("vbCancel");
    case vbAbort: return QStringLiteral("vbAbort");
    case vbRetry: return QStringLiteral("vbRetry");
    case vbIgnore: return QStringLiteral("vbIgnore");
    case vbYes: return QStringLiteral("vbYes");
    case vbNo: return QStringLiteral("vbNo");
    // A result outside the seven names is shown as its number, so a failure message still tells
    // what was queued.
    default: return QString::number(r);
    }
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QString kindName(ScriptedPrompter::Kind kind)
{
    switch (kind) {
    case ScriptedPrompter::Kind::Message: return QStringLiteral("message box");
    case ScriptedPrompter::Kind::Input: return QStringLiteral("input box");
    case ScriptedPrompter::Kind::OpenFile: return QStringLiteral("open dialog");
    case ScriptedPrompter::Kind::SaveFile: return QStringLiteral("save dialog");
    case ScriptedPrompter::Kind::Choice: return QStringLiteral("list");
    }
    return {};
}

ScriptedPrompter::ScriptedPrompter(FailureHandler failure) : m_failure(std::move(failure)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    // Used answers were popped when their box appeared, so whatever the queues still hold was
    // never asked for. The failure handler is called from here and must still be usable when the
    // prompter is destroyed.
    if (!m_reportUnused)
        return;
    for (const MsgAnswer &a : m_msg)
        fail(QStringLiteral("message answer %1 was queued but no message box appeared%2")
                 .arg(resultName(a.result), a.expect.isEmpty()
                                                ? QString()
                                                : QStringLiteral(" (expected ") + quoted(a.expect) + QLatin1Char(')')));
    for (const InputAnswer &a : m_input)
        fail(QStringLiteral("input answer %1 was queued but no input box appeared")
                 .arg(a.cancel ? QStringLiteral("Cancel") : quoted(a.text)));
    for (const InputAnswer &a : m_choice)
        fail(QStringLiteral("list answer %1 was queued but no list appeared")
                 .arg(a.cancel ? QStringLiteral("Cancel") : quoted(a.text)));
    for (const FileAnswer &a : m_file)
        fail(QStringLiteral("file answer %1 was queued but no file dialog appeared")
                 .arg(a.cancel ? QStringLiteral("Cancel") : quoted(a.path)));
}

void ScriptedPrompter::fail(const QString &message) const
{
    // The handler given to the constructor wins; without one the failure goes to the shared
    // reportTestFailure.
    if (m_failure)
        m_failure(message);
    else
        reportTestFailure(message);
}

ScriptedPrompter &ScriptedPrompter::answerMsg(int result, const QString &expect)
{
    // Answers are served first in, first out. Returning the prompter lets a test chain its calls
    // in the order the boxes will appear.
    m_msg.push_back({result, expect});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerInput(const QString &text, const QString &expect)
{
    m_input.push_back({text, false, expect});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::cancelInput(const QString &expect)
{
    m_input.push_back({QString(), true, expect});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerChoice(const QString &choice, const QString &expect)
{
    m_choice.push_back({choice, false, expect});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::cancelChoice(const QString &expect)
{
    m_choice.push_back({QString(), true, expect});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerFile(const QString &path, int filterIndex)
{
    // Nothing here says whether an open or a save dialog is meant, so the order of file answers
    // must follow the order of the dialogs across both kinds.
    m_file.push_back({path, filterIndex, false});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::cancelFile()
{
    m_file.push_back({QString(), 0, true});
    return *this;
}

int ScriptedPrompter::msgBox(const QString &prompt, int style, const QString &title)
{
    Box b;
    b.kind = Kind::Message;
    b.text = prompt;
    b.title = effectiveTitle(title);
    b.buttons = msgButtons(style);
    b.icon = msgIcon(style);
    b.defaultButton = msgDefaultButton(style);
    if (m_msg.empty()) {
        b.expected = false;
        // With nothing queued, the box is answered by its default button's result, and the failure
        // is reported at once.
        b.result = msgDefaultResult(style);
        fail(QStringLiteral("unexpected message box %1 (title %2)").arg(quoted(prompt), quoted(b.title)));
    } else {
        // A copy, because pop_front destroys the queued element and the checks below still need
        // it.
        const MsgAnswer a = m_msg.front();
        m_msg.pop_front();
        b.result = a.result;
        // A mismatch is only reported: the answer has been used up and is still returned, so later
        // boxes keep their own answers.
        if (!a.expect.isEmpty() && !prompt.contains(a.expect))
            fail(QStringLiteral("message box %1 does not contain %2").arg(quoted(prompt), quoted(a.expect)));
        const std::vector<int> offered = msgButtonResults(style);
        // An answer such as vbYes for a box with only an OK button is a mistake in the test's
        // script; it is reported but still returned.
        if (std::find(offered.begin(), offered.end(), a.result) == offered.end())
            fail(QStringLiteral("answer %1 is not a button of message box %2")
                     .arg(resultName(a.result), quoted(prompt)));
    }
    // Adding a box may move the earlier ones in memory, so a pointer from last() holds only until
    // the next box is shown.
    m_boxes.push_back(b);
    return b.result;
}

QString ScriptedPrompter::inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                   bool *cancelled)
{
    Box b;
    b.kind = Kind::Input;
    b.text = prompt;
    b.title = effectiveTitle(title);
    b.defaultText = defaultText;
    if (m_input.empty()) {
        b.expected = false;
        // An unexpected input box acts as if Cancel was pressed: the answer stays empty.
        b.cancelled = true;
        fail(QStringLiteral("unexpected input box %1 (title %2)").arg(quoted(prompt), quoted(b.title)));
    } else {
        const InputAnswer a = m_input.front();
        m_input.pop_front();
        b.cancelled = a.cancel;
        b.answer = a.cancel ? QString() : a.text;
        if (!a.expect.isEmpty() && !prompt.contains(a.expect))
            fail(QStringLiteral("input box %1 does not contain %2").arg(quoted(prompt), quoted(a.expect)));
    }
    m_boxes.push_back(b);
    // Callers may pass null. The flag is what tells Cancel from OK on an empty text, since both
    // return an empty string.
    if (cancelled)
        *cancelled = b.cancelled;
    return b.answer;
}

FileDialogResult ScriptedPrompter::fileDialog(Kind kind, const FileDialogRequest &request)
{
    Box b;
    b.kind = kind;
    b.text = request.title;
    b.title = request.title;
    b.file = request;
    // Filled in only for a queued path; on Cancel or an unexpected dialog it is returned as
    // constructed.
    FileDialogResult r;
    if (m_file.empty()) {
        b.expected = false;
        b.cancelled = true;
        fail(QStringLiteral("unexpected %1 %2").arg(kindName(kind), quoted(request.title)));
    } else {
        const FileAnswer a = m_file.front();
        m_file.pop_front();
        b.cancelled = a.cancel;
        if (!a.cancel) {
            r.cancelled = false;
            r.fileName = a.path;
            r.fileTitle = QFileInfo(a.path).fileName();
            // The queued index comes first, then the request's, then 1: a queued 2 gives 2, a
            // queued 0 with a request of 3 gives 3, and 0 with 0 gives 1.
            r.filterIndex = a.filterIndex > 0 ? a.filterIndex : (request.filterIndex > 0 ? request.filterIndex : 1);
            b.answer = a.path;
        }
    }
    m_boxes.push_back(b);
    return r;
}

FileDialogResult ScriptedPrompter::getOpenFileName(const FileDialogRequest &request)
{
    return fileDialog(Kind::OpenFile, request);
}

FileDialogResult ScriptedPrompter::getSaveFileName(const FileDialogRequest &request)
{
    return fileDialog(Kind::SaveFile, request);
}

std::vector<ScriptedPrompter::Box> ScriptedPrompter::unexpected() const
{
    std::vector<Box> out;
    std::copy_if(m_boxes.begin(), m_boxes.end(), std::back_inserter(out), [](const Box &b) { return !b.expected; });
    return out;
}

void ScriptedPrompter::expectNoUnexpected() const
{
    // These boxes were already reported when they appeared; this reports them again, by their
    // text, at the point where the test asks.
    for (const Box &b : m_boxes)
        if (!b.expected)
            fail(QStringLiteral("box: ") + b.text);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Box &b : m_boxes)
        out << b.text;
    return out;
}

int ScriptedPrompter::chooseItem(const QString &prompt, const QStringList &items, int current, const QString &title)
{
    Box b;
    b.kind = Kind::Choice;
    b.text = prompt;
    b.title = effectiveTitle(title);
    b.items = items;
    // An index outside the list, such as -1 for no selection, is recorded as an empty default
    // rather than read from items.
    b.defaultText = current >= 0 && current < items.size() ? items[current] : QString();
    // Set first so that Cancel, an unexpected list and a choice not found all return -1.
    b.result = -1;
    if (m_choice.empty()) {
        b.expected = false;
        b.cancelled = true;
        fail(QStringLiteral("unexpected list %1 (title %2)").arg(quoted(prompt), quoted(b.title)));
    } else {
        const InputAnswer a = m_choice.front();
        m_choice.pop_front();
        if (!a.expect.isEmpty() && !prompt.contains(a.expect))
            fail(QStringLiteral("list %1 does not contain %2").arg(quoted(prompt), quoted(a.expect)));
        if (!a.cancel) {
            // The first match in list order wins: with items "A011 x" and "A01 y", the choice
            // "A01" takes index 0. A test needs a prefix long enough to single out its item.
            const auto at = std::find_if(items.begin(), items.end(),
                                         [&](const QString &i) { return i.startsWith(a.text); });
            if (at == items.end())
                fail(QStringLiteral("list %1 offers no %2 (%3)")
                         .arg(quoted(prompt), quoted(a.text), items.join(u" | ")));
            else
                b.result = int(at - items.begin());
        }
        // Derived from the index, so a choice that was not found is recorded as cancelled too, and
        // items is never read at -1.
        b.cancelled = b.result < 0;
        b.answer = b.cancelled ? QString() : items[b.result];
    }
    m_boxes.push_back(b);
    return b.result;
}

int ScriptedPrompter::pendingAnswers() const
{
    return int(m_msg.size() + m_input.size() + m_file.size() + m_choice.size());
}

void ScriptedPrompter::reset()
{
    m_msg.clear();
    m_input.clear();
    m_file.clear();
    m_choice.clear();
    m_boxes.clear();
}

} // namespace vorn::ui
