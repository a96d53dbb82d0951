// KeyPreview: lets a window see key presses before whichever of its controls has the focus, as forms with key
// preview did, and the one way a window closes on Esc and asks before unstored edits are lost.
//
// The Esc rule of every window: in an open edit (a control whose kOpenEditProperty is true: a grid cell being
// typed, the F2 box) Esc is the control's, which takes the edit back; with no edit open Esc closes the window,
// which asks once when it holds typed work not stored (holdsTypedWork). The form registry gives
// every window it loads this rule (escapeCloses); a window sets it up itself only to name controls that keep Esc.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vorn::ui {

// Installed while the window lives. The handler gets the key code (ui::key numbering) and shift state of a key
// press; returning true consumes the key.
class KeyPreview : public QObject
{
public:
    using Handler = std::function<bool(int keyCode, int shift)>;

    enum class Scope {
        Controls, // every key aimed at the window or one of its controls, before the control sees it
        Window,   // only keys the window itself receives (its controls' own keys stay theirs)
    };

    KeyPreview(QWidget *window, Handler handler, Scope scope = Scope::Controls);
    ~KeyPreview() override;

    // Esc closes the window. With Scope::Controls whichever control has the focus, except the controls in
    // keepEscape, which use Esc themselves (a dropped list hides on it), and while editOpen says an edit of the
    // window's own is open (one the controls do not mark).
    static KeyPreview *closeOnEscape(QWidget *window, Scope scope = Scope::Controls,
                                     std::initializer_list<QWidget *> keepEscape = {},
                                     std::function<bool()> editOpen = {});

    // The rule every window gets: Esc from any of its controls closes it, unless the window already has it (set
    // up with the controls that keep their Esc).
    static void escapeCloses(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    Scope m_scope;
    std::vector<QPointer<QWidget>> m_keepEscape;
};

// The one question before a window with unstored edits closes: "Close it and lose them?", Yes closes, No (the
// default) keeps the window and its edits. The window rules ask it for a window holding typed work (below).
bool mayLoseUnstoredEdits();

// Typed work a window holds and has not stored or applied. Every window the rules are given to (giveWindowRules)
// asks mayLoseUnstoredEdits once before it closes while shown and holding some; No keeps it open, Yes drops it.
// watchTypedWork marks the window as a person types into any of its boxes (line edits, spin boxes, editable lists)
// or opens an edit in any of its grids; a window marks work it makes itself (a list rewritten for the person) with
// holdTypedWork(window), and clears the mark with holdTypedWork(window, false) when it stores or applies the work or
// the person drops it. asksItself, when given and true at the close, means the window's own closing question
// covers the work this time (the rule then asks nothing).
void watchTypedWork(QWidget *window, std::function<bool()> asksItself = {});
void holdTypedWork(QWidget *window, bool held = true);
// A window that keeps its own record of unstored edits names it here instead (true: it holds some).
void declareTypedWork(QWidget *window, std::function<bool()> holds);
bool holdsTypedWork(QWidget *window);
// While one lives, every window is being closed for good (the program or its test ends): no window can stay, so
// none asks.
class ClosingEveryWindow
{
public:
    ClosingEveryWindow();
    ~ClosingEveryWindow();
    ClosingEveryWindow(const ClosingEveryWindow &) = delete;
    ClosingEveryWindow &operator=(const ClosingEveryWindow &) = delete;

private:
    bool m_was;
};
// The close rule itself (giveWindowRules installs it; a window made outside the rules may take it from here).
void askBeforeTypedWorkIsLost(QWidget *window);

} // namespace vorn::ui
