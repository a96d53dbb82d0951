// Shared fixtures of the stored-results tests: a study database with two BPUs, a small study context with its
// kernel inputs, fake input builders and a recording computation window.
#pragma once
#include "KernelFixture.h"
#include "QtPrint.h"
#include "TestDirs.h"
#include "kernel/BurdenKernel.h"
#include "platform/db/Database.h"
#include "results/ComputeRun.h"
#include "results/ComputeSession.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudySchema.h"
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace resultstest {

using vb::Dim;
using vb::Variant;
using vb::VArray;

using vorntest::dapRows;
using vorntest::kCauses;
using vorntest::kYld;
using vorntest::kYll;
using vorntest::lifeTable;
using vorntest::textList;

inline vorn::KernelInputs smallInputs()
{
    return vorntest::smallKernelInputs();
}

// How a fixture's study database is laid out: as this build makes it, or as builds before made it: the result
// tables keyed BPUID, YEAR, ... (KeyedByBpu), and before that also every table with row ids, in 4 KiB pages
// (Earlier).
enum class Layout { Today, KeyedByBpu, Earlier };

inline void createEarlierLayoutStudyDatabase(const QString &path, Layout layout = Layout::Earlier)
{
    std::vector<vorn::db::TableDef> tables = vorn::studyTableDefs();
    for (vorn::db::TableDef &t : tables) {
        if (const vorn::SchemaTable *s = vorn::schemaTable(t.name); s && t.primaryKey())
            t.indexes[0].fields = vorn::acceptedKeyOrders(*s).back();
        t.withoutRowId = t.withoutRowId && layout == Layout::KeyedByBpu;
    }
    vorn::db::Database d;
    d.create(path, layout == Layout::Earlier ? 4096 : vorn::kStudyPageSize);
    d.createSchema(tables, vorn::studyRelationDefs());
}

// A study database in a temporary folder: study S1 (2020) with BPUs B01 and B02, and study S2 with B09.
struct StudyDbFixture {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
    vorn::StudyDbState state;

    explicit StudyDbFixture(Layout layout = Layout::Today)
    {
        if (layout != Layout::Today)
            createEarlierLayoutStudyDatabase(path, layout);
        else
            vorn::createStudyDatabase(path);
        vorn::OpenStudyDatabase(state, path);
        vorn::db::Database &db = state.dbMain;
        db.execute("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S1', 2020, 'Test study', -1)");
        db.execute("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S2', 2020, 'Other study', 0)");
        for (const char *b : {"B01", "B02"})
            db.execute("INSERT INTO _DctBPU (BDSId, BPUID, BPUName) VALUES ('S1', ?, ?)",
                       {Variant(QString::fromLatin1(b)), Variant(QStringLiteral("Unit ") + QString::fromLatin1(b))});
        db.execute("INSERT INTO _DctBPU (BDSId, BPUID, BPUName) VALUES ('S2', 'B09', 'Elsewhere')");
    }
    vorn::db::Database &db() { return state.dbMain; }

    // Every row of a table as text, in key order, to compare a table before and after.
    QStringList dump(const QString &table)
    {
        vorn::db::Recordset rs = db().openRecordset(QStringLiteral("SELECT * FROM ") + table
                                                    + " ORDER BY 1, 2, 3, 4, 5, 6");
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int f = 0; f < rs.fieldCount(); ++f)
                cells << rs.value(f).debugText();
            rows << cells.join('|');
        }
        return rows;
    }
    int count(const QString &sql, const vorn::db::Params &params = {})
    {
        vorn::db::Recordset rs = db().openRecordset(sql, params);
        return rs.eof() ? 0 : rs.value(0).toLong();
    }
};

// Progress that records what the window would show.
struct RecordingProgress : vorn::ComputeProgress {
    QStringList stages;
    std::vector<int> bars;
    int max = 13;
    void setText(const QString &t) override { stages << t; }
    void setValue(int v) override { bars.push_back(v); }
    void setMaximum(int m) override { max = m; }
};

// The computation window as the run sees it.
struct RecordingWindow : vorn::ComputeRunWindow {
    RecordingProgress bar;
    QStringList calls;
    std::function<void()> onUnload;
    vorn::ComputeProgress &progress() override { return bar; }
    void showComputingFace() override { calls << "computing"; }
    void hideFrame() override { calls << "hideFrame"; }
    void unloadWindow() override
    {
        calls << "unload";
        if (onUnload)
            onUnload();
    }
};

// Input builders that hand out smallInputs() (or what a test puts in `inputs`), with a switch per step.
struct FakeBuilders : vorn::ComputeInputBuilders {
    vorn::KernelInputs inputs = smallInputs();
    std::map<QString, bool> result{
        {"CheckDatpop", true}, {"pop", true}, {"FnArrAgd", true}, {"DBCProc", true}, {"FnArrADW", true}};
    QStringList calls;
    QString throwIn; // a step that raises instead of answering
    bool answer(const QString &step)
    {
        calls << step;
        if (throwIn == step)
            throw vb::VbError(3021, QStringLiteral("No current record."), step);
        return result[step];
    }
    bool CheckDatpop() override { return answer("CheckDatpop"); }
    bool buildPopulationAndDeaths() override { return answer("pop"); }
    bool FnArrAgd() override { return answer("FnArrAgd"); }
    void FnChkCSMTotals() override { calls << "FnChkCSMTotals"; }
    bool DBCProc(vorn::ui::Progress *) override { return answer("DBCProc"); }
    bool FnArrADW(vorn::ui::Progress *) override { return answer("FnArrADW"); }
    void kernelArrays(vorn::KernelInputs &in) override
    {
        in.ArrADWIP = inputs.ArrADWIP;
        in.ArrAGD = inputs.ArrAGD;
        in.ArrDBC = inputs.ArrDBC;
    }
};

// Program state around the fixture database: study S1 with the lists of smallInputs().
struct SessionFixture {
    StudyDbFixture dbf;
    vorn::VornSettings settings;
    vorn::StudyContext study;
    vorn::ResultArrays results;
    vorn::ErrList errors;
    vorn::ComputeFlags flags;
    FakeBuilders builders;
    vorn::ComputeSession session;
    std::vector<const VArray *> errorWindowShown;

    SessionFixture()
    {
        settings.sStatOutPath = dbf.dir->path();
        settings.sLBussy = "busy.wav";
        settings.sLSuccess = "success.wav";
        settings.sLFailure = "failure.wav";
        settings.iLTSType = 1;
        settings.MtxLTSTAV = Variant(lifeTable(100));
        settings.RsltDecPlcs = Variant(int16_t(2));
        const vorn::KernelInputs in = smallInputs();
        study.sBDSId = "S1";
        study.iBDSYear = 2020;
        study.VctrYrLst = Variant(in.VctrYrLst);
        study.VctrBPULst = Variant(in.VctrBPULst);
        study.MtxCobCd = Variant(in.MtxCobCd);
        study.ArrAsgYld = Variant(in.ArrAsgYld);
        study.ArrAsgYll = Variant(in.ArrAsgYll);
        session.settings = &settings;
        session.studyDb = &dbf.state;
        session.study = &study;
        session.results = &results;
        session.errors = &errors;
        session.bindFlags(flags);
        session.builders = &builders;
        session.showErrorWindow = [this](const VArray *t) { errorWindowShown.push_back(t); };
    }
};

} // namespace resultstest
