#include "ResultsTestSupport.h"
#include "TestErrors.h"
#include "platform/db/EngineError.h"
#include "kernel/DalyBuilder.h"
#include "results/BatchInsert.h"
#include "results/ResultStore.h"
#include "results/StoredResultsLoader.h"
#include <QRegularExpression>
#include <sqlite3.h>

using namespace vorn;
using namespace resultstest;

namespace {

using Messages = vorntest::RecordingNotices;

ResultArrays compute(const VArray &MtxDAP)
{
    KernelInputs in = smallInputs();
    in.MtxDAP = MtxDAP;
    ResultArrays r;
    VArray check;
    BdnKernal(in, r, check, KernelContext{});
    return r;
}

LabelSources sources(const VArray &MtxDAP)
{
    const KernelInputs in = smallInputs();
    return LabelSources{in.VctrYrLst, in.VctrBPULst, MtxDAP, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
}

const VArray kDap1 = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}});
const VArray kDap13 = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}, {"3", "0.03", "0", "", ""}});

} // namespace

TEST(StoreResults, WritesEveryRowOnceAndNeverReplacesStoredCombinations)
{
    StudyDbFixture f;
    ResultArrays r = compute(kDap1);
    r.ArrYld.at({0, 0, 0, 0, 0, 2}) = Variant();       // Empty IYLD is stored as 0
    r.ArrYld.at({0, 0, 0, 0, 1, 3}) = Variant::null(); // Null PYLD stays Null
    r.ArrYll.at({0, 1, 0, 2, 3, 1}) = Variant();       // no label: the study's YLL list gives it
    Messages messages;
    RecordingProgress progress;

    const StoreOutcome first = storeResults(f.db(), r, kDap1, sources(kDap1), &progress, &messages);
    ASSERT_TRUE(first.committed) << first.errorBox.toStdString();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(first.anyKept());
    // Per BPU: causes 1 and 3 six cause rows each, cause 2 two sequelae of six groups and no cause rows.
    EXPECT_EQ(first.yld.rowsWritten, 48);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLD WHERE SqlaCd = 'xxxxxxx'"), 24);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLD WHERE COBCd = 'A0102' AND SqlaCd = 'xxxxxxx'"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLD WHERE COBCd = 'A0102' AND SqlaCd = 'S02'"), 12);
    EXPECT_EQ(first.yll.rowsWritten, 24);
    EXPECT_EQ(first.daly.rowsWritten, 24); // DALY on the four coarser YLL groups
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLL WHERE PYLL IS NOT NULL OR EstDt IS NOT NULL"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLD WHERE EstDt IS NOT NULL"), 0);

    db::Recordset rs = f.db().openRecordset(
        "SELECT IYLD, PYLD FROM RsltYLD WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = ?", {Variant(kYld[0])});
    EXPECT_EQ(rs.value(0).toDouble(), 0.0);
    rs = f.db().openRecordset("SELECT PYLD FROM RsltYLD WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = ?",
                              {Variant(kYld[1])});
    EXPECT_TRUE(rs.value(0).isNull());
    rs = f.db().openRecordset("SELECT IYLL FROM RsltYLL WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'M15-w'");
    EXPECT_DOUBLE_EQ(rs.value(0).toDouble(), r.ArrYll.at({0, 1, 0, 2, 3, 2}).toDouble());
    const VArray &S = r.ArrYld.at({0, 1, 0, 1, 0, 0}).array();
    rs = f.db().openRecordset(
        "SELECT IYLD, PYLD FROM RsltYLD WHERE BPUID = 'B02' AND COBCd = 'A0102' AND SqlaCd = 'S02' AND ASG = ?",
        {Variant(kYld[5])});
    EXPECT_DOUBLE_EQ(rs.value(0).toDouble(), S.at({1, 5, 2}).toDouble());
    EXPECT_DOUBLE_EQ(rs.value(1).toDouble(), S.at({1, 5, 3}).toDouble());

    // Progress: one step per DAP set, BPU and cause; the DALY writer refreshes with its own spelling.
    EXPECT_EQ(progress.max, 6);
    EXPECT_TRUE(progress.stages.first().startsWith("Loading YLD results into Table...   "));
    EXPECT_TRUE(progress.stages.first().endsWith("Secs"));
    EXPECT_TRUE(progress.stages.last().startsWith("Loading Daly results into Table...   "));

    // A second run with the stored DAP set and a new one: only the new set is written, the stored rows stay.
    const QStringList yldBefore = f.dump("RsltYLD");
    ResultArrays again = compute(kDap13);
    again.ArrYld.at({0, 0, 0, 0, 0, 2}) = Variant(99999.0); // a recomputed value that must not replace the stored one
    const StoreOutcome second = storeResults(f.db(), again, kDap13, sources(kDap13), nullptr, &messages);
    ASSERT_TRUE(second.committed);
    EXPECT_EQ(second.yld.rowsWritten, 48);
    EXPECT_EQ(second.yld.kept.size(), 2u);
    for (const QString &row : yldBefore)
        EXPECT_TRUE(f.dump("RsltYLD").contains(row)) << row.toStdString();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLD WHERE IYLD = 99999"), 0);
    EXPECT_EQ(second.keptLines(), (QStringList{"Year 2020, BPU B01, DAP 1 (RsltYLD, RsltYLL, RsltDALY)",
                                               "Year 2020, BPU B02, DAP 1 (RsltYLD, RsltYLL, RsltDALY)"}));
    EXPECT_TRUE(completionMessage(second).startsWith(
        "Calculation of DALY is complete.  Results are stored in tables \r\n\r\nResults stored earlier were kept and "
        "not replaced"));

    // A third run of the same sets stores nothing, and says so.
    const StoreOutcome third = storeResults(f.db(), again, kDap13, sources(kDap13), nullptr, &messages);
    EXPECT_TRUE(third.committed);
    EXPECT_EQ(third.rowsWritten(), 0);
    EXPECT_EQ(third.keptLines().size(), 4);
    EXPECT_TRUE(completionMessage(third).startsWith("Calculation of DALY is complete.  No results were stored"));
    EXPECT_FALSE(completionMessage(third).contains("Results are stored in tables"));
}

TEST(StoreResults, TheWritersReadTheTypedArraysByValueOnly)
{
    StudyDbFixture f;
    const ResultArrays r = compute(kDap1);
    // Each writer runs where a read by reference of a typed array is an error.
    struct Probe : RecordingProgress {
        int byValue = 0;
        void setText(const QString &t) override
        {
            RecordingProgress::setText(t);
            byValue += vb::ValueReadsOnly::active() ? 1 : 0;
        }
    } probe;
    const StoreOutcome out = storeResults(f.db(), r, kDap1, sources(kDap1), &probe, nullptr);
    ASSERT_TRUE(out.committed) << out.errorBox.toStdString();
    EXPECT_GT(probe.byValue, 0);
    EXPECT_EQ(probe.byValue, probe.stages.size());
    EXPECT_TRUE(r.ArrYld.isTyped());
    EXPECT_TRUE(r.ArrYll.isTyped());
    EXPECT_TRUE(r.ArrDaly.isTyped());
}

TEST(StoreResults, AFailureWhileStoringLeavesTheResultTablesAsTheyWere)
{
    struct Case {
        const char *name;
        std::function<void(ResultArrays &, VArray &)> spoil;
        const char *box; // the start of the writer's error box
    };
    const std::vector<Case> cases = {
        // the last writer fails after the first two wrote their rows
        {"DALY value that is not a number",
         [](ResultArrays &r, VArray &) {
             r.ArrDaly.at({0, 1, 1, 2, 3, 3}) = Variant("not a number");
         },
         "3421     "},
        // the writers decide the checks of most rows themselves: a value they cannot pass still meets the table's
        {"age-sex label longer than its field",
         [](ResultArrays &r, VArray &) {
             r.ArrDaly.at({0, 1, 1, 2, 3, 1}) = Variant("F0-14 years");
         },
         "3163     "},
        // a text SQLite reads as a number in an early batch puts its checks back; they stay for a later refusal
        {"value SQLite decides, then a label longer than its field",
         [](ResultArrays &r, VArray &) {
             r.ArrDaly.at({0, 0, 0, 0, 1, 2}) = Variant("12");
             r.ArrDaly.at({0, 1, 1, 2, 3, 1}) = Variant("F0-14 years");
         },
         "3163     "},
        // two rows of one key: the table refuses the second, and the whole transaction goes back
        {"age-sex label given twice",
         [](ResultArrays &r, VArray &) {
             r.ArrDaly.at({0, 1, 1, 2, 3, 1}) = r.ArrDaly.value(0, 1, 1, 2, 2, 1);
         },
         "3022     "},
        {"sequela cause without its sequela array",
         [](ResultArrays &r, VArray &) {
             r.ArrYld.at({0, 1, 1, 1, 0, 0}) = Variant();
         },
         "13     "},
        {"DAP id that is no number",
         [](ResultArrays &, VArray &dap) {
             dap.at({1, 0}) = Variant("x");
         },
         "13     "},
        {"no DALY array", [](ResultArrays &r, VArray &) { r.ArrDaly.erase(); }, "9     "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudyDbFixture f;
        ASSERT_TRUE(storeResults(f.db(), compute(kDap1), kDap1, sources(kDap1), nullptr, nullptr).committed);
        const QStringList before[] = {f.dump("RsltYLD"), f.dump("RsltYLL"), f.dump("RsltDALY")};

        ResultArrays r = compute(kDap13);
        VArray dap = kDap13;
        c.spoil(r, dap);
        Messages messages;
        const StoreOutcome out = storeResults(f.db(), r, dap, sources(dap), nullptr, &messages);
        EXPECT_FALSE(out.committed);
        EXPECT_EQ(out.rowsWritten(), 0);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].startsWith(c.box)) << messages.texts[0].toStdString();
        EXPECT_EQ(f.dump("RsltYLD"), before[0]);
        EXPECT_EQ(f.dump("RsltYLL"), before[1]);
        EXPECT_EQ(f.dump("RsltDALY"), before[2]);
        EXPECT_EQ(completionMessage(out), QString::fromLatin1(runmsg::StoreFailed));
        EXPECT_EQ(f.db().transactionDepth(), 0);
        EXPECT_TRUE(f.db().checksEvaluated());
    }
}

namespace {

// Rewrites the number checks of every table into a form older study databases were made with: "typeof(X) NOT IN
// ('text', 'blob')" or, older still, "typeof(X) IN ('integer', 'real', 'null')". Returns the tables changed.
int writeEarlierNumberChecks(const QString &path, bool listing)
{
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    std::vector<std::pair<QByteArray, QString>> tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT name, sql FROM sqlite_schema WHERE type = 'table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    static const QRegularExpression check(QStringLiteral(R"re(("(?:[^"]|"")+") < '')re"));
    const QString form = listing ? QStringLiteral("typeof(\\1) IN ('integer', 'real', 'null')")
                                 : QStringLiteral("typeof(\\1) NOT IN ('text', 'blob')");
    sqlite3_exec(raw, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    int changed = 0;
    for (auto &[name, sql] : tables) {
        const QString earlier = QString(sql).replace(check, form);
        if (earlier == sql)
            continue;
        sqlite3_prepare_v2(raw, "UPDATE sqlite_schema SET sql = ? WHERE type = 'table' AND name = ?", -1, &st, nullptr);
        const QByteArray text = earlier.toUtf8();
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        ++changed;
    }
    sqlite3_exec(raw, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return changed;
}

int schemaTablesWith(vorn::db::Database &db, const char *text)
{
    db::Recordset rs = db.openRecordset("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND instr(sql, ?) > 0",
                                        {Variant(QString::fromLatin1(text))});
    return rs.value(0).toLong();
}

} // namespace

TEST(StoreResults, DatabasesWithEitherFormOfNumberCheckPassTheCheckStoreAndRefuseTheSameValues)
{
    QStringList stored[3]; // the rows the file of today's form holds, to compare the earlier forms' rows with
    for (const int form : {0, 1, 2}) {
        const char *text[] = {"\" < ''", "NOT IN ('text', 'blob')", "IN ('integer', 'real', 'null')"};
        SCOPED_TRACE(text[form]);
        StudyDbFixture f;
        if (form > 0) {
            f.db().close();
            EXPECT_GT(writeEarlierNumberChecks(f.path, form == 2), 10);
            OpenStudyDatabase(f.state, f.path);
        }
        for (int other = 0; other < 3; ++other) {
            if (other != form) {
                EXPECT_EQ(schemaTablesWith(f.db(), text[other]), 0) << text[other];
            }
        }
        EXPECT_GT(schemaTablesWith(f.db(), text[form]), 10);

        VornSettings settings;
        settings.sCurDir = f.dir->path();
        settings.sStatOutPath = f.dir->path();
        const StructureCheck check = ChkDBStructure(f.path, settings);
        EXPECT_TRUE(check.passed) << check.differences.join(u'\n').toStdString();

        const StoreOutcome out = storeResults(f.db(), compute(kDap1), kDap1, sources(kDap1), nullptr, nullptr);
        ASSERT_TRUE(out.committed) << out.errorBox.toStdString();
        EXPECT_EQ(out.rowsWritten(), 96);
        const QStringList rows[] = {f.dump("RsltYLD"), f.dump("RsltYLL"), f.dump("RsltDALY")};
        for (int t = 0; t < 3; ++t) {
            if (form == 0) {
                stored[t] = rows[t];
            } else {
                EXPECT_EQ(rows[t], stored[t]) << "every stored row as in a file of today's form";
            }
        }

        struct Value {
            const char *what;
            Variant value;
            bool stored;
        };
        const std::vector<Value> values = {
            {"whole number", Variant(2), true}, {"fraction", Variant(0.25), true},
            {"Null", Variant::null(), true},    {"text that reads as a number", Variant("1.5"), true},
            {"text", Variant("many"), false},   {"empty text", Variant(""), false},
        };
        for (const Value &v : values) {
            SCOPED_TRACE(v.what);
            const int number = vorntest::errorOf([&] {
                f.db().execute("UPDATE RsltYLL SET IYLL = ? WHERE ASG = 'F0-14'", {v.value});
            });
            EXPECT_EQ(number, v.stored ? 0 : int(db::err::ConversionError));
        }
        // Blobs cannot come from a cell; a statement can still write one.
        EXPECT_EQ(vorntest::errorOf([&] { f.db().execute("UPDATE RsltDALY SET PDALY = x'00'"); }),
                  int(db::err::ConversionError));
        EXPECT_EQ(vorntest::errorOf([&] { f.db().execute("UPDATE RsltYLD SET YEAR = 'x'"); }),
                  int(db::err::ConversionError));
    }
}

// Files earlier builds made (result tables keyed BPUID first; before that also every table with row ids, 4 KiB
// pages, the earlier number checks) and a file of today's layout go through the same history: results stored, the
// file closed, then checked, opened, stored into again, loaded and edited by this build. Every row and every loaded
// cell is the same in all, and an earlier file keeps its layout and its key: it is never converted behind the
// user's back.
TEST(StoreResults, FilesOfTheEarlierLayoutOpenCheckStoreLoadAndEditAsBefore)
{
    QStringList rows[3][3];
    ResultArrays loaded[3];
    for (const Layout layout : {Layout::Earlier, Layout::KeyedByBpu, Layout::Today}) {
        const bool earlier = layout == Layout::Earlier;
        const int at = int(layout);
        SCOPED_TRACE(earlier ? "earlier layout" : layout == Layout::KeyedByBpu ? "keyed by BPU" : "today's layout");
        StudyDbFixture f(layout);
        if (earlier) {
            f.db().close();
            EXPECT_GT(writeEarlierNumberChecks(f.path, false), 10);
            OpenStudyDatabase(f.state, f.path);
        }
        // What the earlier session left: DAP set 1 stored.
        ASSERT_TRUE(storeResults(f.db(), compute(kDap1), kDap1, sources(kDap1), nullptr, nullptr).committed);
        const QStringList stored[] = {f.dump("RsltYLD"), f.dump("RsltYLL"), f.dump("RsltDALY")};
        CloseStudyDatabase(f.state);

        VornSettings settings;
        settings.sCurDir = f.dir->path();
        settings.sStatOutPath = f.dir->path();
        const StructureCheck check = ChkDBStructure(f.path, settings);
        EXPECT_TRUE(check.passed) << check.differences.join(u'\n').toStdString();
        EXPECT_TRUE(check.pagesChecked);
        OpenStudyDatabase(f.state, f.path);
        EXPECT_EQ(f.dump("RsltYLD"), stored[0]);
        EXPECT_EQ(f.dump("RsltDALY"), stored[2]);

        // Storing DAP sets 1 and 3: set 1 is kept as it was, set 3 added.
        const StoreOutcome out = storeResults(f.db(), compute(kDap13), kDap13, sources(kDap13), nullptr, nullptr);
        ASSERT_TRUE(out.committed) << out.errorBox.toStdString();
        EXPECT_TRUE(out.anyKept());
        EXPECT_EQ(out.rowsWritten(), 96);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltYLL WHERE DAPID = 1"), int(stored[1].size()));

        const LoadOutcome load = LoadStroedResults(f.db(), sources(kDap13), "S1", loaded[at], nullptr,
                                                   [](const QString &) { return true; });
        ASSERT_EQ(load.end, LoadEnd::Loaded) << load.errorDescription.toStdString();

        // A result row edited and another deleted through recordsets, found by row id or by key.
        db::Recordset rs = f.db().openRecordset(
            "SELECT IYLL FROM RsltYLL WHERE BPUID = 'B02' AND DAPID = 3 AND COBCd = 'A0103' AND ASG = 'M15-w'");
        ASSERT_TRUE(rs.updatable());
        ASSERT_EQ(rs.recordCount(), 1);
        rs.edit();
        rs.setValue(0, Variant(12.5));
        rs.update();
        EXPECT_DOUBLE_EQ(rs.value(0).toDouble(), 12.5);
        db::Recordset table = f.db().openRecordset("RsltDALY");
        ASSERT_TRUE(table.updatable());
        while (!table.eof()
               && !(table.value("BPUID").toString() == "B01" && table.value("DAPID").toLong() == 1
                    && table.value("COBCd").toString() == "A0102" && table.value("ASG").toString() == "M0-14"))
            table.moveNext();
        ASSERT_FALSE(table.eof());
        table.deleteRecord();
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM RsltDALY"), 47);

        for (int t = 0; t < 3; ++t)
            rows[at][t] = f.dump(QStringList{"RsltYLD", "RsltYLL", "RsltDALY"}[t]);
        EXPECT_EQ(f.db().openRecordset("PRAGMA page_size").value(0).toLong(), earlier ? 4096 : kStudyPageSize);
        for (const char *t : {"RsltYLD", "RsltYLL", "RsltDALY"}) {
            const db::TableDef def = f.db().tableDef(QString::fromLatin1(t));
            EXPECT_EQ(def.withoutRowId, !earlier) << t;
            ASSERT_TRUE(def.primaryKey()) << t;
            EXPECT_EQ(def.primaryKey()->fields.mid(0, 3).join(u' '),
                      layout == Layout::Today ? "YEAR BPUID DAPID" : "BPUID YEAR DAPID")
                << t;
        }
        EXPECT_EQ(schemaTablesWith(f.db(), "NOT IN ('text', 'blob')") > 10, earlier);
    }
    for (int t = 0; t < 3; ++t) {
        EXPECT_GT(rows[0][t].size(), 40);
        EXPECT_EQ(rows[0][t], rows[2][t]) << "table " << t;
        EXPECT_EQ(rows[1][t], rows[2][t]) << "table " << t;
    }
    for (int i : {0, 1}) {
        EXPECT_TRUE(loaded[i].ArrYld.sameAs(loaded[2].ArrYld));
        EXPECT_TRUE(loaded[i].ArrYll.sameAs(loaded[2].ArrYll));
        EXPECT_TRUE(loaded[i].ArrDaly.sameAs(loaded[2].ArrDaly));
    }
}

// Rows whose keys repeat the row before's cells (as the result writers give them) are stored exactly as given,
// whether a batch's pattern of repeats is one of a few (regular runs) or changes every batch (irregular runs),
// in full batches and in the last short one; a value the table refuses is refused as before.
TEST(BatchInsert, RowsSharingTheirKeysWithTheRowBeforeAreStoredAsGiven)
{
    for (const bool regular : {true, false}) {
        SCOPED_TRACE(regular ? "regular runs" : "irregular runs");
        auto dir = vorntest::makeTempDir();
        db::Database db;
        db.create(dir->filePath("b.db"));
        db::TableDef def{"T",
                         {{"K", db::FieldType::Text, 5, true},
                          {"N", db::FieldType::Long, 0, true},
                          {"S", db::FieldType::Text, 3, true},
                          {"V", db::FieldType::Double}},
                         {{"PrimaryKey", {"K", "N"}, true, true}},
                         {}};
        def.withoutRowId = true;
        db.createTable(def);
        const Variant codes[] = {Variant("A1"), Variant("b2"), Variant("C3")};
        const Variant labels[] = {Variant("x"), Variant("yy"), Variant("zzz")};
        QStringList expected;
        db.begin();
        {
            BatchInsert insert(db, "T", {"K", "N", "S", "V"}, 50);
            int run = 0, code = 0, label = 0;
            unsigned seed = 7;
            for (int r = 0; r < 1234; ++r) {
                if (run == 0) {
                    code = (code + 1) % 3;
                    seed = seed * 1103515245u + 12345u;
                    run = regular ? 7 : 1 + int(seed >> 16) % 13;
                }
                --run;
                if (r % 4 == 0)
                    label = (label + 1) % 3;
                const Variant **row = insert.row();
                row[0] = &codes[code];
                insert.keep(1, Variant(r));
                row[2] = &labels[label];
                insert.keep(3, r % 10 == 0 ? Variant::null() : Variant(r / 8.0));
                insert.rowDone();
                expected << QStringLiteral("%1|%2|%3|%4")
                                .arg(codes[code].toString())
                                .arg(r)
                                .arg(labels[label].toString(),
                                     r % 10 == 0 ? QStringLiteral("-") : QString::number(r / 8.0));
            }
            insert.flush();
            EXPECT_EQ(insert.written(), 1234);
        }
        db.commit();
        QStringList stored;
        db::Query q = db.query("SELECT K, N, S, V FROM T ORDER BY N");
        while (q.next())
            stored << QStringLiteral("%1|%2|%3|%4")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.isNull(3) ? QStringLiteral("-") : QString::number(q.value(3).toDouble()));
        EXPECT_EQ(stored, expected);
        EXPECT_TRUE(db.checksEvaluated());

        // A label too long for S in the middle of a batch of shared keys: the table's own refusal.
        db.begin();
        const Variant tooLong("four");
        const int refused = vorntest::errorOf([&] {
            BatchInsert insert(db, "T", {"K", "N", "S", "V"}, 50);
            for (int r = 0; r < 120; ++r) {
                const Variant **row = insert.row();
                row[0] = &codes[0];
                insert.keep(1, Variant(5000 + r));
                row[2] = r == 77 ? &tooLong : &labels[0];
                insert.keep(3, Variant(1.0));
                insert.rowDone();
            }
            insert.flush();
        });
        db.rollback();
        EXPECT_EQ(refused, int(vb::err::FieldTooSmall));
        EXPECT_TRUE(db.checksEvaluated());
    }
}

// A YLL without value leaves the DALYs it is part of without value too, and the closing message counts them.
TEST(StoreResults, TheClosingMessageCountsTheDalysAYllWithoutValueTakes)
{
    const KernelInputs in = smallInputs();
    ResultArrays r = compute(kDap13);
    r.ArrYll.at({0, 0, 0, 0, 0, 2}) = Variant::null();
    r.ArrDaly = FnBuildDaly(r.ArrYld, r.ArrYll, in.ArrAsgYld, in.ArrAsgYll).array();
    const ResultHoles holes = resultHoles(r);
    EXPECT_EQ(holes.yll, 1);
    EXPECT_EQ(holes.daly, 2); // its IDALY and PDALY
}

// "Complete" alone is for a run without holes: cells left without a value are counted and the error list named.
TEST(StoreResults, TheClosingMessageCountsCellsWithoutAValue)
{
    StudyDbFixture f;
    ResultArrays r = compute(kDap13);
    EXPECT_EQ(resultHoles(r).total(), 0);
    StoreOutcome none;
    EXPECT_EQ(completionMessage(none, resultHoles(r)), QString::fromLatin1(runmsg::Complete));
    r.ArrYll.at({0, 0, 0, 0, 0, 2}) = Variant::null();
    r.ArrDaly.at({0, 1, 0, 0, 1, 3}) = Variant::null();
    r.ArrDaly.at({0, 1, 0, 0, 1, 2}) = Variant::null();
    const ResultHoles holes = resultHoles(r);
    EXPECT_EQ(holes.yld, 0);
    EXPECT_EQ(holes.yll, 1);
    EXPECT_EQ(holes.daly, 2);
    EXPECT_EQ(completionMessage(none, holes),
              QString::fromLatin1(runmsg::Complete)
                  + "\r\n\r\n3 result cells have no value (YLD 0, YLL 1, DALY 2): the error list names them and why.");
}
