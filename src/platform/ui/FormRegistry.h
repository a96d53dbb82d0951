// FormRegistry: the windows as single shared instances by name: load, show modal or modeless, hide, unload, MDI.
// Tests drive modal windows through "when form X is shown modally, run Y" hooks.
#pragma once
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

class QEventLoop;

namespace vorn::ui {

struct FormOptions {
    bool mdiChild = false; // lives in the MDI area; loading it shows it there
};

// Rules (those of the old runtime):
// - A form is created by its factory when first used (load, show, form); it then stays the one instance
//   until it is unloaded; the next use creates a fresh one.
// - Closing a form (its close button, close(), unload()) unloads it: its closeEvent runs and may refuse.
//   hide() (and QDialog's accept()/reject()) only hides it; it stays loaded with its state.
// - showModal() runs a nested event loop until the form is hidden or unloaded and returns the dialog's
//   result code (QDialog::result(), 0 for other widgets). A visible form cannot be shown modally (error 400),
//   nor an MDI child (error 404); while a modal form is up, a modeless show raises error 401.
class FormRegistry : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    using ModalHook = std::function<void(QWidget *form)>;

    explicit FormRegistry(QObject *parent = nullptr);
    ~FormRegistry() override; // deletes the forms still loaded

    void registerForm(const QString &name, Factory factory, FormOptions options = {});
    bool isRegistered(const QString &name) const;
    // Every name a window is registered under.
    QStringList registeredForms() const;

    // The area MDI children go into (the main window's). Without one they are shown as top-level windows.
    void setMdiArea(QMdiArea *area);
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // Loads the form if needed and returns it (an MDI child is shown too). Unknown name: error 5.
    QWidget *load(const QString &name);
    template <class T> T *form(const QString &name) { return qobject_cast<T *>(load(name)); }
    // The instance if loaded, else null (never loads).
    QWidget *loaded(const QString &name) const;
    bool isLoaded(const QString &name) const { return loaded(name) != nullptr; }
    bool isVisible(const QString &name) const;
    // The loaded forms, in the order they were loaded.
    QStringList loadedForms() const;

    void show(const QString &name);
    int showModal(const QString &name);
    void hide(const QString &name);
    // Closes and deletes the form; false when its closeEvent refused. Not loaded: true.
    bool unload(const QString &name);
    // Unloads every loaded form, in load order; forms that refuse are deleted all the same.
    void unloadAll();
    // Brings a loaded form to the front (and makes an MDI child the active one).
    void activate(const QString &name);
    // The MDI sub-window holding a loaded MDI child, else null.
    QMdiSubWindow *subWindow(const QString &name) const;
    int modalDepth() const { return m_modalDepth; }

    // Test hooks: when name is shown modally, hook runs inside its modal loop (after the form is shown).
    // If the form is still shown when the hook returns, that is a test failure and the form is hidden.
    void setModalHook(const QString &name, ModalHook hook);
    void clearModalHooks();
    // With this on, a modal show of a form that has no hook is a test failure and returns 0 at once
    // instead of waiting for a user who is not there.
    void setRequireModalHooks(bool on) { m_requireHooks = on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        Factory factory;
        FormOptions options;
        QPointer<QWidget> widget;
        QPointer<QMdiSubWindow> sub;
        QEventLoop *modalLoop = nullptr;
        quint64 loadSeq = 0;
    };
    Entry &entry(const QString &name);
    const Entry *find(const QString &name) const;
    Entry *entryFor(QObject *watched, QString *name);
    void forget(Entry &e);
    void showEntry(Entry &e);

    std::map<QString, Entry> m_entries;
    std::map<QString, ModalHook> m_hooks;
    QPointer<QMdiArea> m_mdiArea;
    quint64 m_seq = 0;
    int m_modalDepth = 0;
    bool m_requireHooks = false;
};

// The key rules of every window the registry loads: Tab in the on-screen order, Esc closes, closing with typed work
// asks, a wheel changes only the number box that has the focus, an Alt key a tab and a page's button share presses
// the button (platform/ui/TabOrder.h, KeyPreview.h, WheelFocus.h, PageMnemonics.h). A window made outside the registry (an editor another window owns) takes them from here.
void giveWindowRules(QWidget *window);

// Where a window of its own opens (the registry places every window it shows so): over the main window, below its
// title, centred on it when it was never placed or would lie outside it, kept inside it (made smaller where it is
// larger; controls needing more room than there is scroll inside it, its button row kept in view: ScreenFit.h).
void placeOverMainWindow(QWidget *window);
// Where a document window opens (the registry keeps every MDI child it shows so): inside the document area, its
// controls scrolling where they need more room than the area has.
void keepInsideDocumentArea(QMdiSubWindow *sub);

// The registry in use: the one a test installed, else the program's own.
FormRegistry &forms();
// The main window, parent of dialogs when no window is active.
void setMainWindow(QWidget *w);
QWidget *mainWindow();

} // namespace vorn::ui
