// HeadlessStudy: the generated benchmark study opened and computed without a window, as the benchmarks run it.
#pragma once
#include <QtGlobal>

struct sqlite3_stmt;
#include "StudyGen.h"
#include "compinputs/ErrList.h"
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "kernel/BurdenKernel.h"
#include "kernel/ResultArrays.h"
#include "lifetable/LifeTable.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "results/ComputeRun.h"
#include "results/ComputeSession.h"
#include "results/StudyInputBuilders.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::bench {

// Answers every box with OK (No to questions) and prints it.
class AutoPrompter : public ui::Prompter
{
public:
    int msgBox(const QString &prompt, int style, const QString &) override;
    QString inputBox(const QString &, const QString &, const QString &, bool *cancelled) override;
    ui::FileDialogResult getOpenFileName(const ui::FileDialogRequest &) override { return {}; }
    ui::FileDialogResult getSaveFileName(const ui::FileDialogRequest &) override { return {}; }
};

// Sounds nothing, whatever a run asks to play.
class QuietSounds : public ui::SoundPlayer
{
public:
    bool play(const QString &) override { return false; }
};

struct HeadlessWindow : ComputeRunWindow {
    NullComputeProgress bar;
    ComputeSession *session = nullptr;
    ComputeProgress &progress() override { return bar; }
    void showComputingFace() override {}
    void hideFrame() override {}
    void unloadWindow() override
    {
        ui::PrompterQuestions questions;
        computeWindowUnload(*session, questions);
    }
};

// The life tables DALE builds from the stored death rates (Build5DArrAsdr): one per year, DAP set, BPU and sex
// (F, M, P), with a flat per-capita YLD of 0.1; empty when asdr holds none.
std::vector<LtInput> lifeTableInputs(const vb::Variant &asdr);

// DALE's sum over the YLD cells as a plain loop (the part of DALE's floor beside the life tables): IYLD of every
// cause added per year, BPU, DAP set and YLD group, into sums; their total.
double yldSumsOverCauses(const vb::VArray &ArrYld, std::vector<double> &sums);

// An empty study database laid out as builds before this one made it: every table with row ids, in 4 KiB pages.
void createEarlierLayoutStudyDatabase(const QString &path);

// Writes the shipped setup file into dir, pointing at dir's bench.mdb.
void writeBenchSetup(const QString &dir);

// The study in dir's bench.mdb, its session and the DAP grid with all four built-in sets chosen. Install it, then
// load() and compute(); it keeps the prompter and sound player installed while it lives.
class HeadlessStudy
{
public:
    explicit HeadlessStudy(const QString &dir);
    HeadlessStudy(const HeadlessStudy &) = delete;
    HeadlessStudy &operator=(const HeadlessStudy &) = delete;

    // Loads the current study; false (with why) when it does not load.
    bool load(QString &why);
    // Marks the study's year current, alone, and loads the study again: a study is computed for its current year,
    // so a study of several years is computed one year after another. False (with why) when it does not load.
    bool loadYear(int year, QString &why);
    RunResult compute();
    // Computes each of the study's first `years` years in turn (loadYear, compute), the last left current: the
    // result tables then hold every year, the arrays in memory the last one's. Stops at a year that does not load
    // or compute, and returns that run (NotComputed when the year did not load). computed, when given, is called
    // after each year's run with the year's number (1 for the first).
    RunResult computeYears(int years, const std::function<void(int)> &computed = {});
    // The kernel's inputs as the last run built them, under the study's lists and standard life table.
    KernelInputs kernelInputs();

    AutoPrompter prompter;
    QuietSounds sounds;
    VornSettings settings;
    StudyDbState db;
    StudyContext ctx;
    ErrList errors;
    ResultArrays results;
    ComputeFlags flags;
    CompInputs inputs;
    SpragueCoefficients panels;
    ui::PrompterNotices boxes;
    ComputeSession session;
    std::unique_ptr<StudyInputBuilders> builders;
    grid::FlexGridModel grid;
    HeadlessWindow window;
};

// Steps a prepared statement to its end, adding every value to checksum (so no read is optimised away), and
// finalizes it. Returns the rows read.
qint64 drainRows(sqlite3_stmt *st, double &checksum);
// The same without finalizing: the statement is reset, to be bound again.
qint64 stepRows(sqlite3_stmt *st, double &checksum);
// The current row's first `columns` columns added to checksum, each read once as what it holds.
void readRow(sqlite3_stmt *st, int columns, double &checksum);

// The benchmark's scratch folder pattern: "<name>-XXXXXX" in folder, or in the system's temporary folder.
QString scratchPattern(const QString &folder, const char *name);
// The setup and a generated study of that size written into dir, then the study loaded; null (with the reason on
// standard error) when it does not load.
std::unique_ptr<HeadlessStudy> makeBenchStudy(const QString &dir, const StudySize &size);

} // namespace vorn::bench
