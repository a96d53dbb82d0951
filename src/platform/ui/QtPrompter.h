// QtPrompter: the real prompter — QMessageBox, QInputDialog and Qt's own (non-native) QFileDialog.
#pragma once
#include "platform/ui/Prompter.h"

class QMessageBox;
class QFileDialog;
class QWidget;

namespace vorn::ui {

class QtPrompter : public Prompter
{
public:
    int msgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {}) override;
    QString inputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                     bool *cancelled = nullptr) override;
    FileDialogResult getOpenFileName(const FileDialogRequest &request) override;
    FileDialogResult getSaveFileName(const FileDialogRequest &request) override;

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
// Box texts use CR LF or CR for line breaks; Qt wants LF.
QString displayText(const QString &text);

} // namespace vorn::ui
