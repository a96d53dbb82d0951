// ReportsMenu: the Results menu's summary reports (BPU, PAG2 and PAG1 branches) and the registration of their
// windows.
#pragma once
#include "results/ComputeSession.h"
#include <QString>
#include <functional>
#include <map>

namespace vorn {

namespace ui {
class FormRegistry;
}

// Registers frmDetailsForBpu, frmDetails and Frm6DResults over session and plugs every summary leaf and every PAG1
// detail leaf of the Results menu into commands (by item name).
void registerReportForms(ui::FormRegistry &forms, ComputeSession &session,
                         std::map<QString, std::function<void()>> &commands);

// One summary leaf by its item name; false when the name is not one.
bool runSummaryItem(ComputeSession &session, const QString &item);
// One PAG1 detail leaf (Results > PAG1 > IDALY/PDALY > Detail Tables) by its item name; false when it is not one.
bool runPag1DetailItem(ComputeSession &session, const QString &item);

} // namespace vorn
