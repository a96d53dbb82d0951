// A fresh database in a temporary folder with a small schema shaped like the study tables.
#pragma once
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/db/EngineError.h"
#include <gtest/gtest.h>
#include <functional>

namespace dbtest {

using namespace vorn::db;

// The error number a call throws; 0 when it throws nothing.
inline int errorOf(const std::function<void()> &fn, QString *description = nullptr)
{
    // Only vb::VbError is caught; an exception of another type passes through to the test.
    try {
        fn();
    } catch (const vb::VbError &e) {
        // Written only on an error, so after a call that succeeds the caller's string keeps its
        // earlier content.
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

inline std::vector<TableDef> studyTables()
{
    // The last member is a validation rule; it makes FieldChecks report this table as not known,
    // which one of the tests relies on.
    TableDef grps{"_DctBDMGrps",
                  {{"GrpCd", FieldType::Text, 1}, {"Group", FieldType::Text, 75}},
                  {{"PrimaryKey", {"GrpCd"}, true}},
                  "GrpCd BETWEEN '1' AND '3'"};
    TableDef sgrps{"_DctBDMSGrps",
                   {{"SGrpCd", FieldType::Text, 2}, {"Subgroup", FieldType::Text, 255}, {"GrpCd", FieldType::Text, 1}},
                   {{"PrimaryKey", {"SGrpCd"}, true}},
                   {}};
    TableDef bdm{"_DctBDM",
                 {{"CobCd", FieldType::Text, 5},
                  {"Disease", FieldType::Text, 255},
                  {"SGrpCd", FieldType::Text, 2},
                  {"Sqla", FieldType::Boolean}},
                 {{"PrimaryKey", {"CobCd"}, true}},
                 {}};
    // The key spans three fields, so rows may share BPUID and YEAR as long as Bai differs. Of the
    // three, only Bai is itself marked required.
    TableDef pop{"DatPOP",
                 {{"BPUID", FieldType::Text, 5},
                  {"YEAR", FieldType::Integer},
                  {"Bai", FieldType::Byte, 0, true},
                  {"M", FieldType::Long},
                  {"F", FieldType::Long},
                  {"UpdDt", FieldType::Date}},
                 {{"PrimaryKey", {"BPUID", "YEAR", "Bai"}, true}},
                 {}};
    // A table with no index at all. FldValue accepts the empty text, and Rate carries a default of
    // 0.5.
    TableDef cmt{"UserComments",
                 {{"Cmt_Dt_tm", FieldType::Date},
                  {"FldName", FieldType::Text, 20},
                  {"FldValue", FieldType::Text, 50, false, true},
                  {"Comment", FieldType::Memo},
                  {"Wt", FieldType::Single},
                  {"Rate", FieldType::Double, 0, false, false, vb::Variant(0.5)},
                  {"Cost", FieldType::Currency}},
                 {},
                 {}};
    // listed child first: creation must still put parents first
    return {bdm, sgrps, grps, pop, cmt};
}

inline std::vector<RelationDef> studyRelations()
{
    // Each entry names the parent table and its field before the child's. Together they form a
    // chain of three tables: _DctBDMGrps, _DctBDMSGrps, _DctBDM.
    return {{"Grpcd", "_DctBDMGrps", {"GrpCd"}, "_DctBDMSGrps", {"GrpCd"}},
            {"Sgrpcd", "_DctBDMSGrps", {"SGrpCd"}, "_DctBDM", {"SGrpCd"}}};
}

class DbTest : public ::testing::Test
{
protected:
    // Runs before each test, so rows and extra tables made by one test are not seen by the next.
    void SetUp() override
    {
        dir = vorntest::makeTempDir();
        path = dir->filePath("study.mdb");
        db.create(path);
        db.createSchema(studyTables(), studyRelations());
    }

    int count(const QString &table)
    {
        // The name is pasted into the SQL unquoted, so it must be a plain identifier. An aggregate
        // without GROUP BY yields one row even for an empty table, so value(0) can be read at
        // once.
        auto rs = db.openRecordset("SELECT count(*) AS n FROM " + table);
        return rs.value(0).toLong();
    }

    // Declared before db because members are destroyed in reverse order: the database object goes
    // first, and the folder holding its file after it.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    Database db;
};

} // namespace dbtest
