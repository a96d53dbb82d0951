// Fixtures of the shell tests: a program folder with a Vorn.stp written by the setup writer and a study database
// made with the program's schema code, and a run of the program started through its splash with the ui doubles.
#pragma once
#include "app/AppState.h"
#include "app/FRMMAINMENU.h"
#include "app/ShellHost.h"
#include "GTestServices.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace shelltest {

// A temporary program folder. The setup file names the study database db/study.mdb (or what it is told to),
// the output folder out/ and the temporary folder tmp/; the busy sound is "busy.wav".
struct ProgramFolder {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;  // the program folder
    QString dbDir; // where the study databases live
    QString temp;  // the temporary folder of the settings
    QString out;   // the statistical-output folder

    ProgramFolder();
    QString file(const QString &name) const; // a path in the program folder
    QString dbPath(const QString &name = QStringLiteral("study.mdb")) const;
    QString setupFile() const { return file(QStringLiteral("Vorn.stp")); }

    // Writes Vorn.stp with the setup writer (from the shipped defaults), naming folder/file as the database.
    void writeSetup(const QString &dbFolder, const QString &dbFile);
    void writeSetup() { writeSetup(dbDir, QStringLiteral("study.mdb")); }
    // Builds a study database at path: study S1 (2000, current) with scheme SC1 ("Region"/"Province"/"Country"),
    // BPUs B1 and B2 in PAG1 A1, age groups, causes A01 and A02 ticked; with population rows for B1 when asked.
    static void buildStudy(const QString &path, bool withPopulation = false,
                           const QString &studyId = QStringLiteral("S1"));
};

// The program started through its splash on a program folder, with the ui doubles installed, ending recorded.
class ShellRun
{
public:
    explicit ShellRun(const QString &programFolder);
    ~ShellRun();

    vorn::ui::GTestServices ui;
    vorn::AppState state;
    int programEnded = 0;

    // Shows the splash, fires its timer and the initialiser once; returns the main window.
    vorn::FRMMAINMENU *start();
    vorn::FRMMAINMENU *main() const { return vorn::FRMMAINMENU::instance(); }
    // Runs the initialiser the way an armed timer would (returns false when it was not armed).
    bool runArmedInitialiser();

private:
    vorn::ScopedAppState m_scope;
};

// The items and their states the main window shows.
struct ItemState {
    const char *item;
    bool enabled;
};
void expectItems(const vorn::FRMMAINMENU &w, const std::vector<ItemState> &items, const char *when);

// A ShellHost without a window that records what the shell asked of it.
class RecordingHost : public vorn::ShellHost
{
public:
    void setProgressRange(int minimum, int maximum) override { range = {minimum, maximum}; }
    void setProgressValue(int value) override { values.push_back(value); }
    void setProgressVisible(bool visible) override { shown.push_back(visible); }
    void showBusy(const QString &what) override { busy.push_back(what); }
    void showDone(const QString &what) override { busy.push_back(QStringLiteral("done: ") + what); }
    void setItemEnabled(const QString &item, bool enabled) override { items[item] = enabled; }
    void setItemCaption(const QString &item, const QString &caption) override { captions[item] = caption; }
    void setInitialiserArmed(bool a) override { armed = a; }
    void endProgram() override { ++ended; }
    void placeForm(const QString &form, double top, double left, double width, double height) override
    {
        placed.push_back({form, top, left, width, height});
    }
    double widthTwips() const override { return 15360; }

    struct Placement {
        QString form;
        double top, left, width, height;
    };
    std::pair<int, int> range{0, 0};
    std::vector<int> values;
    std::vector<bool> shown;
    QStringList busy;
    std::map<QString, bool> items;
    std::map<QString, QString> captions;
    std::vector<Placement> placed;
    bool armed = false;
    int ended = 0;
};

} // namespace shelltest
