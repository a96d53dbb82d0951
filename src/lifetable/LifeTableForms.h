// LifeTableForms: what the life-table tool and the DALE window are given, and their registration by form name.
#pragma once
#include "lifetable/DaleComputation.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <functional>

namespace vorn {

namespace grid {
class FlexGrid;
}
namespace ui {
class FormRegistry;
}

inline constexpr const char *kFrmLifeTableEntry = "FrmLifeTableEntry";
inline constexpr const char *kFrmLifeTable = "frmLifeTable";
inline constexpr const char *kFrmDale = "frmDale";

struct LifeTableEnv {
    VornSettings *settings = nullptr;
    const StudyContext *study = nullptr;
    const vb::Variant *ArrDale = nullptr;
    // The open study database's file (empty when none): a Save As never writes it.
    std::function<QString()> studyDatabase;
    // The shared grid pop-up menu on a grid. Empty: none.
    std::function<void(grid::FlexGrid &grid)> doPop;
    // The interpolator window (the entry window's "Call Interpolator..." button).
    std::function<void()> showInterpolator;
};

// Registers FrmLifeTableEntry, frmLifeTable and frmDale over env (kept by copy).
void registerLifeTableForms(ui::FormRegistry &forms, const LifeTableEnv &env);

// CompDale, then its closing message ("DALE Computation is done successfully"), or, when errors were recorded, the
// question whether to see them (Yes shows env.showErrorWindow); the error list is then cleared.
void runDaleComputation(DaleEnv &env);

// A DALE window that is open shows the DALE array again (after a new computation).
void refreshDaleWindow(ui::FormRegistry &forms);

} // namespace vorn
