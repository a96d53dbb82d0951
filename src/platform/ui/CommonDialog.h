// CommonDialog: one window's file dialog whose settings persist between shows, as the shared dialog control did.
#pragma once
#include "platform/ui/Prompter.h"

namespace vorn::ui {

// Set the fields, then showOpen()/showSave(). After a choice fileName holds the full path, fileTitle the name
// and filterIndex the entry left selected; a Cancel leaves all of them as they were (no error is raised), so
// a caller that does not reset fileName finds the name chosen last. A later show starts in the folder of
// fileName when it holds a path, else in initDir.
struct CommonDialog {
    QString dialogTitle;
    QString filter;
    int filterIndex = 0;
    QString initDir;
    QString fileName;
    QString fileTitle;
    // The name a save dialog offers as it opens when fileName is empty (see fileNameOfTitle); a cancelled dialog
    // leaves fileName empty.
    QString offeredName;
    int flags = 0;
    bool cancelled = false; // the last show was cancelled

    bool showOpen(); // true when a file was chosen
    bool showSave();

    FileDialogRequest request() const;
    void take(const FileDialogResult &result);
};

// A file name saying what a window holds, from its title ("LODZ - 2021 : IDALYs by Age,Sex and Cause" gives
// "LODZ 2021 IDALYs by Age,Sex and Cause"): the characters a file name cannot hold, and dots, which would read as
// its ending, become blanks; the dialog adds the ending of the kind chosen.
QString fileNameOfTitle(const QString &title);

} // namespace vorn::ui
