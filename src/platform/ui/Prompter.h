// Prompter: the one way the program asks the user — message boxes, input boxes and open/save file dialogs.
#pragma once
#include "platform/ui/MsgBoxCodes.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::ui {

// What a file dialog is asked to show. The filter has the old form "Text (*.txt)|*.txt|All (*.*)|*.*";
// filterIndex counts from 1 (0 means the first entry); flags are the cdlOFN* bits.
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 0;
    QString initialDir;
    QString fileName; // a bare name, or a full path whose folder the dialog then starts in
    int flags = 0;
};

// What the user chose. On Cancel, cancelled is true and the other fields are empty.
struct FileDialogResult {
    bool cancelled = true;
    QString fileName;    // full path
    QString fileTitle;   // the name with its extension, without the folder
    int filterIndex = 0; // the filter entry left selected, from 1
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    // MsgBox: style = buttons + icon + default button; an empty title shows the application title.
    // Returns vbOK ... vbNo.
    virtual int msgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {}) = 0;

    // InputBox: the text typed, or "" on Cancel (then *cancelled is set true, else false).
    virtual QString inputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                             bool *cancelled = nullptr)
        = 0;

    virtual FileDialogResult getOpenFileName(const FileDialogRequest &request) = 0;
    virtual FileDialogResult getSaveFileName(const FileDialogRequest &request) = 0;

    // One choice from a list (a code page, a sheet): the index chosen, or -1 on Cancel; current is the one
    // selected when the list opens. The default asks in an input box for the number of the choice.
    virtual int chooseItem(const QString &prompt, const QStringList &items, int current = 0, const QString &title = {});
};

// The prompter in use: the one a test installed, else the real one (see UiServices.h).
Prompter &prompter();
// Installs a replacement the caller keeps alive (null goes back to the real one); returns the one displaced.
Prompter *setPrompter(Prompter *p);

// The results of a button set in the order the buttons appear (vbYesNoCancel -> Yes, No, Cancel).
std::vector<int> msgButtonResults(int buttons);
// The result Enter gives: the default button's, or the first button's when the default is out of range.
int msgDefaultResult(int style);
// The title a box really shows: the given one, or the application title when it is empty or names the program
// in another case ("vorn", "Vorn").
QString effectiveTitle(const QString &title);

} // namespace vorn::ui
