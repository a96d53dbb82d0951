// The program on a copy of the demonstration study the build lays out in its program folder, and the user's steps
// the end-to-end tests share: menu items reached by their captions, the DALY window's grid clicked with the mouse.
#pragma once
#include "app/FRMMAINMENU.h"
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class QAction;

namespace shelltest {
class ShellRun;
}
namespace vorn {
class frmLoadStatus;
}

namespace demotest {

// A program folder holding the shipped Vorn.stp (its temporary folder moved inside this folder, so File > New's
// backup stays here) and a copy of the demo study without stored results.
struct DemoFolder {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    QString database() const;
    DemoFolder();
};

// The menu leaf reached from the menu bar through these captions (access-key "&" left out); null when a caption
// on the way is missing.
QAction *menuPath(const vorn::FRMMAINMENU &w, const QStringList &captions);
// The caption path of a menu leaf by its item name, as the user reads it.
QStringList captionPath(const vorn::FRMMAINMENU &w, const QString &item);

// Compute > DALYs - Quick, the Select cell of DAP set row dapRow double-clicked, "Compute DALYs" clicked. The
// caller queues the answer to the completion message. Returns the DAP Id marked, or empty when a step failed.
QString computeDalysThroughTheWindow(vorn::FRMMAINMENU &w, int dapRow = 1);
// The same with the Select cells of several DAP set rows double-clicked (through DALYs - Sensitivity Analysis
// when there are several); the DAP Ids marked.
QStringList computeDalysThroughTheWindow(vorn::FRMMAINMENU &w, const std::vector<int> &dapRows);
// The program started on run and its DALYs computed that way for the first DAP set, the completion message
// answered; null when a step failed.
vorn::FRMMAINMENU *startWithDalys(shelltest::ShellRun &run);
// Compute > Load Stored Results over the results in memory: Yes to the overwrite question, the row of DAP set
// dapId marked with the mouse. Returns the window, its OK not yet clicked; null (the failure added) when a step
// failed.
vorn::frmLoadStatus *markDapSetToLoad(shelltest::ShellRun &run, vorn::FRMMAINMENU &w, const QString &dapId);

} // namespace demotest
