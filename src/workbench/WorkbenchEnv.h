// WorkbenchEnv: what the inputs window (NewFrmInputs) is given of the program, apart from the window itself, so that
// the code that registers or opens it needs no more than this.
#pragma once
#include <QString>
#include <functional>

namespace vorn {

namespace db {
class Database;
}
namespace ui {
class Progress;
}
struct StudyContext;
struct VornSettings;
class EpiHeld;

// What the inputs window needs of the program.
struct WorkbenchEnv {
    std::function<db::Database *()> database; // the open study database (null: none)
    StudyContext *ctx = nullptr;
    VornSettings *settings = nullptr;
    std::function<QString()> studyTitle; // the caption's study title, as Study Setup left it
    // Rebuild the computation's population and death arrays from the stored rows.
    std::function<void()> rebuildPopulation;
    std::function<void()> rebuildDeaths;
    // The epidemiological rows held in memory that outlive the window (null: they live as long as the window).
    EpiHeld *epiMemory = nullptr;
    // The main window's bar, shown while the cause-of-death sheet loads (null: none).
    ui::Progress *progress = nullptr;
};

} // namespace vorn
