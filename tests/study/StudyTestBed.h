// The study-definition tests' bed: settings read from the shipped setup file in a temporary program folder, a new
// study database made with the program's schema, the study context, and hooks that record what the shell is asked.
#pragma once
#include "study/StudySetupEnv.h"
#include "TestDirs.h"
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace studytest {

struct StudyTestBed {
    std::unique_ptr<QTemporaryDir> dir;
    QString dbPath;
    vorn::VornSettings settings;
    vorn::StudyDbState db;
    vorn::StudyContext ctx;

    // What the hooks were asked.
    int armed = 0;
    int resets = 0;
    int abandons = 0;
    bool abandonSucceeds = true;
    std::map<QString, bool> menus;
    std::map<QString, bool> toolbar;
    std::vector<vorn::PagCaptions> captions;
    QString nameForInputs;

    // A new, empty study database (bNewDB as File > New leaves it when newDatabase).
    explicit StudyTestBed(bool newDatabase = false);
    vorn::StudySetupEnv env();

    void exec(const QString &sql, const vorn::db::Params &params = {});
    // The first column of every row of a query.
    QStringList column(const QString &sql, const vorn::db::Params &params = {});
    int count(const QString &sql, const vorn::db::Params &params = {});
    bool hasColumn(const QString &table, const QString &column);

    // A small cause dictionary: causes A01, A02 (sequelae SQ1, SQ2), A03, and sequela S3 mapped to a missing code.
    void addDictionary();
    // A study row (BDSId, Year, title, scheme, current) and BPU rows as other windows store them.
    void addStudy(const QString &id, int year, bool current, const QString &scheme = {});
    void addBpu(const QString &study, const QString &bpu, int prty = 1);
    // One row in each of the five input tables for (bpu, year).
    void addInputs(const QString &bpu, int year);
    int inputRows(const QString &bpu, int year);
};

} // namespace studytest
