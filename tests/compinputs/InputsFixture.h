// Helpers of the input-builder tests: recording error list and message boxes, a reference Sprague routine built
// from the published multiplier table, and the fixture study database (two years, three BPUs, causes with sequelae)
// made with the program's own schema code.
#pragma once
#include "TestErrors.h"
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "platform/db/Database.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace inputstest {

using Entry = vorntest::RecordedError;
using RecordingErrors = vorntest::RecordingErrorSink;

class RecordingMessages : public vorn::ui::NoticeSink
{
public:
    void notify(const vorn::ui::Notice &n) override { boxes.push_back(n); }
    QStringList texts() const;
    std::vector<vorn::ui::Notice> boxes;
};

class RecordingProgress : public vorn::ui::Progress
{
public:
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override
    {
        value = v;
        values.push_back(v);
    }
    void setText(const QString &c) override { captions << c; }
    void setShown(bool on) override { visible = on; }
    double elapsed() const override { return 1.234; }
    int maximum = -1;
    int value = -1;
    std::vector<int> values;
    QStringList captions;
    bool visible = false;
};

// Sprague by the textbook: the published multipliers laid out as one (5n x n) matrix of weights on the group
// values, applied by plain matrix products, with the open value appended when open. Even spreading over five-year
// groups when a single year comes out negative.
std::vector<double> referenceSingleYears(const std::vector<double> &groups, bool open);

// The fixture study's age groups and data. Ages: PND 0, 1, 5, 10, ..., 50 (open 50+), YLL 0, 1, 5, 15, 45,
// YLD 0, 15, 45.
extern const std::vector<int> kPndStarts;
// Population of a PND group (row) of BPU index b, year index y, sex 0 female / 1 male.
int fixturePopulation(int sex, int b, int y, int row);
// Death rate of a PND group.
double fixtureRate(int sex, int row);
// Proportion of deaths of cause c in YLL group k (0 .. 9, in the sorted label order).
double fixtureCsmp(int c, int k);
// Epidemiological rates of cause-level or sequela inputs: kind 0 A01, 1 S1A, 2 S1B, 3 S2A; k the YLD group.
double fixtureIncidence(int kind, int k);
double fixturePrevalence(int kind, int k);
// Disability weight of a code (kind as above) in weight column j (0 U0-14, 1 U15-44, 2 U45-w), year index y.
double fixtureWeight(int kind, int j, int y);

// The fixture study database: study S1 with years 2000 (current) and 2001, BPUs B1, B2, B3 (B3 has no population
// or death rates in 2001), causes A01 (no sequelae, group 1), B01 (sequelae S1A, S1B, group 1) and B02 (sequela
// S2A, group 2; B2 has no rows for S2A), C09 in the dictionary but not in the study; demographic parameters per
// BPU and year; cause-of-death proportions, epidemiological inputs and disability weights (stored in scrambled
// order, with rows of another study S2 beside them).
class InputsFixture
{
public:
    InputsFixture();
    vorn::db::Database db;
    vorn::StudyContext ctx;      // loaded by the study loaders, VctrYrLst = 2000, 2001
    vorn::VornSettings settings; // the shipped setup file's tables, vUprAgeIntvl 1
    vorn::SpragueCoefficients panels;
    vorn::CompInputs inputs;
    RecordingErrors errors;
    RecordingMessages messages;
    vorn::InputRun run;
    QString path;

    void exec(const QString &sql, const vorn::db::Params &params = {});
    // Runs sql with SQLite itself, its checks switched off, the layer's connection closed meanwhile: for what a file
    // written by another program may hold and the program's own schema refuses (binary data or a text in a number
    // column). Returns the rows the last statement changed, or -1 (a test failure) when a statement fails.
    int execUnchecked(const char *sql);
    // Builds ArrPop4D and ArrDth4D as the initialiser does.
    void buildSingleYears();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Reference single-year values of one BPU and year (sex 0 female, 1 male): population or deaths.
std::vector<double> referencePopulation(int sex, int b, int y);
std::vector<double> referenceDeaths(int sex, int b, int y);

} // namespace inputstest
