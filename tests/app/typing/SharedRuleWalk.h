// The typing walk's shared-rule part: the rules all windows share, typed on one window, and what they find wrong.
#pragma once
#include "platform/ui/Prompter.h"
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace sharedrulewalk {

// What the walk finds wrong in the window being typed: kept for the summary, which names each window with its
// findings; the windows counted as typed are those with none.
extern std::vector<std::string> g_findings;

struct Finding {
    bool ok;
    std::ostringstream text;
    explicit Finding(bool ok) : ok(ok) {}
    ~Finding()
    {
        if (!ok)
            g_findings.push_back(text.str());
    }
    template <class T> Finding &operator<<(const T &v)
    {
        text << v;
        return *this;
    }
};
#define WALK_CHECK(cond) ::sharedrulewalk::Finding(bool(cond))

// Answers as a cautious user does (OK, else No or Cancel; dialogs cancelled), except that closing a window with
// unstored edits is allowed: the walk has typed only to see the rules work.
class WalkPrompter : public vorn::ui::Prompter
{
public:
    QStringList texts;
    QStringList yesTo; // questions answered Yes on the road being followed (by a word of theirs)
    int msgBox(const QString &prompt, int style, const QString &) override
    {
        texts << prompt;
        const bool yes = prompt.contains(QLatin1String("lose them"))
                         || std::any_of(yesTo.begin(), yesTo.end(),
                                        [&](const QString &w) { return prompt.contains(w); });
        switch (style & 7) {
        case vorn::ui::vbOKOnly: return vorn::ui::vbOK;
        case vorn::ui::vbYesNo: return yes ? vorn::ui::vbYes : vorn::ui::vbNo;
        case vorn::ui::vbAbortRetryIgnore: return vorn::ui::vbAbort;
        default: return vorn::ui::vbCancel;
        }
    }
    QString inputBox(const QString &prompt, const QString &, const QString &, bool *cancelled) override
    {
        texts << prompt;
        if (cancelled)
            *cancelled = true;
        return {};
    }
    vorn::ui::FileDialogResult getOpenFileName(const vorn::ui::FileDialogRequest &) override { return {}; }
    vorn::ui::FileDialogResult getSaveFileName(const vorn::ui::FileDialogRequest &) override { return {}; }
};

// The walk's prompter while it runs (null otherwise): what it was asked, and what it answers Yes.
extern WalkPrompter *g_prompter;

// Types the window by the rules all windows share: it opens over the main window, Tab walks the controls in their
// on-screen order on every tab page (reaching the chosen option of each group), a navigation key held with Ctrl,
// Alt or Meta picks nothing in any combo box, a paste (and a cut, and Delete) leaves a result grid as it was, a
// typed cell is taken back by Esc with the window still open, every grid on every page keeps the editing contract
// (GridWalk.h), every box the boxes' rule (BoxWalk.h), written text is not dropped by Esc without a question, and
// Esc with no edit open closes the window (a question about unstored edits answered Yes). What it finds wrong goes
// to g_findings; the window may close (and go) on a key.
void typeByTheSharedRules(QWidget *window, const QString &form);

} // namespace sharedrulewalk
