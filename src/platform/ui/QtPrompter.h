// QtPrompter: the real prompter — QMessageBox, QInputDialog and Qt's own (non-native) QFileDialog.
#pragma once
#include "platform/ui/Prompter.h"
#include <QPointer>
#include <QWidget>

class QMessageBox;
class QFileDialog;

namespace vorn::ui {

class QtPrompter : public Prompter
{
public:
    int msgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {}) override;
    QString inputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                     bool *cancelled = nullptr) override;
    FileDialogResult getOpenFileName(const FileDialogRequest &request) override;
    FileDialogResult getSaveFileName(const FileDialogRequest &request) override;
    int chooseItem(const QString &prompt, const QStringList &items, int current = 0,
                   const QString &title = {}) override;

    // The folder a dialog starts in when its request names none: the last folder chosen in any file dialog.
    QString lastFolder() const { return m_lastFolder; }

    // Builders of the dialogs, exposed so a window test can inspect what the user would see.
    static void setUpMessageBox(QMessageBox &box, const QString &prompt, int style, const QString &title);
    void setUpFileDialog(QFileDialog &dlg, const FileDialogRequest &request, bool save) const;
    // Maps the dialog's outcome to a result (and remembers the folder).
    FileDialogResult fileDialogResult(const QFileDialog &dlg, bool accepted);
    // The result of a clicked standard button; for a box closed without a button, Cancel/No/OK as the
    // buttons allow.
    static int messageBoxResult(const QMessageBox &box, int style);

private:
    FileDialogResult runFileDialog(const FileDialogRequest &request, bool save);
    QString m_lastFolder;
};

// The window boxes and dialogs are parented to: the active modal window, else the active window, else the
// main window.
QWidget *dialogParent();
// Held while a box or dialog is open: the box belongs to the window that asks (owner()), and when it closes the
// keys go back to the control that had them. Qt leaves no window active once a box over a modal window closes
// (a window manager may pick the main window, which the modal window blocks), so nothing typed would arrive
// until a click.
class Asking
{
public:
    Asking();
    ~Asking();
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;
    QWidget *owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_focus;
};

// Box texts use CR LF or CR for line breaks; Qt wants LF.
QString displayText(const QString &text);

} // namespace vorn::ui
