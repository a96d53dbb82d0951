// KeyPreview: lets a window see key presses before whichever of its controls has the focus, as forms with key
// preview did, and the one way a window closes on Esc and asks before unstored edits are lost.
//
// The Esc rule of every window: in an open edit (a control whose kOpenEditProperty is true: a grid cell being
// typed, the F2 box) Esc is the control's, which takes the edit back; with no edit open Esc closes the window,
// which asks once when it holds unstored edits (mayLoseUnstoredEdits from its closeEvent). The form registry gives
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

// The one question before a window with unstored edits closes (its closeEvent calls it when it holds some, and
// ignores the close on false): "Close it and lose them?", Yes closes, No (the default) keeps the window and its
// edits.
bool mayLoseUnstoredEdits();

} // namespace vorn::ui
