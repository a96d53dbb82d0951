#include "LoaderTestSupport.h"
#include "setup/Bounds.h"
#include <sqlite3.h>

using namespace vorn;
using namespace resultstest;

namespace {

struct Progress : ui::Progress {
    QStringList labels, lines;
    int max = -1;
    void setText(const QString &t) override { labels << t; }
    void setMaximum(int m) override { max = m; }
    void setValue(int) override {}
    void addLine(const QString &l) override { lines << l; }
};

void expectNear(const Variant &a, const Variant &b, const std::string &where)
{
    if (a.isEmpty() || a.isNull() || b.isEmpty() || b.isNull()) {
        EXPECT_EQ(a.type(), b.type()) << where;
        return;
    }
    EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-4 * std::max(1.0, std::fabs(a.toDouble()))) << where;
}

// Results that stand for what memory held before a load.
ResultArrays earlier()
{
    ResultArrays r;
    r.ArrYld = VArray::make1D(1);
    r.ArrYll = VArray::make1D(2);
    r.ArrDaly = VArray::make1D(3);
    return r;
}

void expectUnchanged(const ResultArrays &r)
{
    EXPECT_EQ(r.ArrYld.rank(), 1);
    EXPECT_EQ(r.ArrYll.ubound(1), 1);
    EXPECT_EQ(r.ArrDaly.ubound(1), 2);
}

} // namespace

TEST(LoadStroedResults, BringsBackWhatWasStoredWithLabelsAndSequelaSums)
{
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap13);
    ResultArrays loaded;
    Progress progress;
    int asked = 0;
    const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap13), "S1", loaded, &progress, [&](const QString &) {
        ++asked;
        return true;
    });
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(progress.max, 1 * 2 * 2 * 3);
    EXPECT_EQ(out.lines, (QStringList{"YLD results Loaded ", "YLL results Loaded", "DALY results Loaded"}));

    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 3; ++c) {
                for (int a = 0; a < 6; ++a)
                    for (int m = 1; m <= 3; ++m) {
                        const std::string at = "YLD b" + std::to_string(b) + " k" + std::to_string(k) + " c"
                                               + std::to_string(c) + " a" + std::to_string(a) + " m"
                                               + std::to_string(m);
                        const Variant &want = computed.ArrYld.at({0, b, k, c, a, m});
                        if (m == 1)
                            EXPECT_EQ(loaded.ArrYld.at({0, b, k, c, a, 1}).toString(), want.toString()) << at;
                        else
                            expectNear(loaded.ArrYld.at({0, b, k, c, a, m}), want, at);
                    }
                for (int a = 0; a < 4; ++a) {
                    EXPECT_EQ(loaded.ArrYll.at({0, b, k, c, a, 1}).toString(), kYll[a]);
                    expectNear(loaded.ArrYll.at({0, b, k, c, a, 2}), computed.ArrYll.at({0, b, k, c, a, 2}), "YLL");
                    for (int m = 2; m <= 3; ++m)
                        expectNear(loaded.ArrDaly.at({0, b, k, c, a, m}), computed.ArrDaly.at({0, b, k, c, a, m}),
                                   "DALY");
                }
                // The DALY is laid on the groups the run lays it on: the YLL's, the coarser.
                EXPECT_EQ(loaded.ArrDaly.ubound(5), computed.ArrDaly.ubound(5));
            }
    // The sequela arrays come back with codes, labels and values; the cause holds their sums.
    const VArray &S = loaded.ArrYld.at({0, 1, 1, 1, 0, 0}).array();
    const VArray &want = computed.ArrYld.at({0, 1, 1, 1, 0, 0}).array();
    EXPECT_EQ(S.at({1, 0, 0}).toString(), "S02");
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 6; ++a)
            for (int m = 2; m <= 3; ++m)
                expectNear(S.at({s, a, m}), want.at({s, a, m}), "sequela");
    EXPECT_FALSE(loaded.ArrYld.at({0, 0, 0, 0, 0, 0}).isArray());
    // Labels are rebuilt for the loaded DAP sets.
    EXPECT_EQ(loaded.VctrDalyLbls.at({2}).array().at({1}).toString(), "3");
}

TEST(LoadStroedResults, ReadsByValueOnlyAndGivesTypedArrays)
{
    StudyDbFixture f;
    computeAndStore(f, kDap13);
    // The loading runs where a read by reference of a typed array is an error; the question comes before.
    struct Probe : Progress {
        QStringList byValue;
        void setText(const QString &t) override
        {
            if (vb::ValueReadsOnly::active())
                byValue << t;
        }
    } probe;
    ResultArrays loaded;
    const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap13), "S1", loaded, &probe, [](const QString &) {
        EXPECT_FALSE(vb::ValueReadsOnly::active());
        return true;
    });
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_EQ(probe.byValue, QStringList({"Loading YLD stored results.....", "YLD stored results are loaded",
                                          "Loading YLL stored results.....", "YLL stored results are loaded",
                                          "Loading DALY stored results.....", "DALY stored results are loaded"}));
    EXPECT_FALSE(vb::ValueReadsOnly::active());
    EXPECT_TRUE(loaded.ArrYld.isTyped());
    EXPECT_TRUE(loaded.ArrYll.isTyped());
    EXPECT_TRUE(loaded.ArrDaly.isTyped());
    EXPECT_TRUE(loaded.ArrYld.value(0, 1, 1, 1, 0, 0).array().isTyped());
}

TEST(LoadStroedResults, TextOrderOfLabelsAndSumsOverSequelaeWithNull)
{
    StudyDbFixture f;
    db::Database &db = f.db();
    // A study of one cause with two sequelae and one without, three YLD groups.
    for (const char *asg : {"M0-4", "M5-14", "M15-29"}) {
        const Variant label(QString::fromLatin1(asg));
        const bool second = QByteArray(asg) == "M5-14";
        db.execute(
            "INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) VALUES ('B01', 2020, 1, 'C1', 'S1', ?, 1.5, 2)",
            {label});
        db.execute(
            "INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) VALUES ('B01', 2020, 1, 'C1', 'S2', ?, ?, 1)",
            {label, second ? Variant::null() : Variant(0.25)});
        db.execute(
            "INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) VALUES ('B01', 2020, 1, 'C2', 'xxxxxxx', ?, ?, 3)",
            {label, second ? Variant::null() : Variant(7.0)});
        for (const char *c : {"C1", "C2"}) {
            db.execute("INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES ('B01', 2020, 1, ?, ?, 4)",
                       {Variant(QString::fromLatin1(c)), label});
            db.execute(
                "INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) VALUES ('B01', 2020, 1, ?, ?, 5, 6)",
                {Variant(QString::fromLatin1(c)), label});
        }
    }
    dalyFromPartners(db);
    VArray cob = VArray::make2D(2, 2);
    cob.at({0, 0}) = Variant("C1");
    cob.at({0, 1}) = Variant(textList({"S1", "S2"}));
    cob.at({1, 0}) = Variant("C2");
    VArray years = VArray::make1D(1);
    years.at({0}) = Variant(int16_t(2020));
    const VArray asg = textList({"M0-4", "M15-29", "M5-14"});
    const LabelSources study{years, textList({"B01"}), kDap1, cob, asg, asg};

    ResultArrays r;
    ASSERT_EQ(LoadStroedResults(db, study, "S1", r, nullptr, {}).end, LoadEnd::Loaded);
    // ORDER BY ASG: M0-4, M15-29, M5-14 at indexes 0, 1, 2, each with its own label.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(r.ArrYld.at({0, 0, 0, 0, a, 1}).toString(), asg.at({a}).toString());
    const VArray &S = r.ArrYld.at({0, 0, 0, 0, 0, 0}).array();
    EXPECT_TRUE(S.at({1, 2, 2}).isNull());                             // the Null stays in the sequela array
    EXPECT_DOUBLE_EQ(r.ArrYld.at({0, 0, 0, 0, 2, 2}).toDouble(), 1.5); // and adds nothing to the cause
    EXPECT_DOUBLE_EQ(r.ArrYld.at({0, 0, 0, 0, 0, 2}).toDouble(), 1.75);
    EXPECT_TRUE(r.ArrYld.at({0, 0, 0, 1, 2, 2}).isNull()); // a cause without sequelae keeps its Null
    EXPECT_DOUBLE_EQ(r.ArrYll.at({0, 0, 0, 1, 1, 2}).toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.ArrDaly.at({0, 0, 0, 1, 1, 3}).toDouble(), 7); // PYLD 3 + YLL 4
    // The types the computation gives: a YLD (and its sequelae) a Single, a YLL and a DALY a Double.
    EXPECT_EQ(r.ArrYld.value(0, 0, 0, 0, 0, 2).type(), vb::VarType::Single);
    EXPECT_EQ(S.value(0, 0, 2).type(), vb::VarType::Single);
    EXPECT_EQ(r.ArrYll.value(0, 0, 0, 1, 1, 2).type(), vb::VarType::Double);
    EXPECT_EQ(r.ArrDaly.value(0, 0, 0, 1, 1, 3).type(), vb::VarType::Double);
    // The DALY's sequela tables, not stored, are the YLD's on the YLD groups, as the computation makes them.
    const Variant dalySequelae = r.ArrDaly.value(0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(dalySequelae.isArray());
    EXPECT_TRUE(dalySequelae.array().sameAs(S));
    EXPECT_FALSE(r.ArrDaly.value(0, 0, 0, 1, 0, 0).isArray());
}

// A cause's label cells take the labels of the last of its listed sequelae that has rows, whatever the order
// the rows come in; each sequela array keeps its own labels (a group's labels may differ in case).
TEST(LoadStroedResults, ACauseTakesTheLabelsOfItsLastListedSequela)
{
    const struct {
        QStringList list;
        const char *first, *second; // the cause's labels at groups 0 and 1
    } cases[] = {
        {{"S1", "S2"}, "A1", "B1"},
        {{"S2", "S1"}, "a1", "b1"},
        {{"S1", "S9"}, "a1", "b1"}, // a listed sequela without rows leaves the labels of the one before
    };
    for (const auto &c : cases) {
        StudyDbFixture f;
        db::Database &db = f.db();
        const char *rows[][2] = {{"S1", "a1"}, {"S1", "b1"}, {"S2", "A1"}, {"S2", "B1"}};
        for (const auto &r : rows)
            db.execute("INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) "
                       "VALUES ('B01', 2020, 1, 'C1', ?, ?, 1, 2)",
                       {Variant(QString::fromLatin1(r[0])), Variant(QString::fromLatin1(r[1]))});
        for (const char *asg : {"A1", "B1"}) {
            db.execute("INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES ('B01', 2020, 1, 'C1', ?, 4)",
                       {Variant(QString::fromLatin1(asg))});
            db.execute("INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) "
                       "VALUES ('B01', 2020, 1, 'C1', ?, 5, 6)",
                       {Variant(QString::fromLatin1(asg))});
        }
        dalyFromPartners(db);
        VArray cob = VArray::make2D(1, 2);
        cob.at({0, 0}) = Variant("C1");
        cob.at({0, 1}) = Variant(textList(c.list));
        VArray years = VArray::make1D(1);
        years.at({0}) = Variant(int16_t(2020));
        const VArray asg = textList({"A1", "B1"});
        const LabelSources study{years, textList({"B01"}), kDap1, cob, asg, asg};

        ResultArrays r;
        const std::string name = c.list.join(',').toStdString();
        ASSERT_EQ(LoadStroedResults(db, study, "S1", r, nullptr, {}).end, LoadEnd::Loaded) << name;
        EXPECT_EQ(r.ArrYld.value({0, 0, 0, 0, 0, 1}).toString(), c.first) << name;
        EXPECT_EQ(r.ArrYld.value({0, 0, 0, 0, 1, 1}).toString(), c.second) << name;
        const VArray S = r.ArrYld.value({0, 0, 0, 0, 0, 0}).array();
        const int s1 = c.list.indexOf("S1");
        EXPECT_EQ(S.value({s1, 1, 1}).toString(), "b1") << name;
        EXPECT_EQ(r.ArrYll.value({0, 0, 0, 0, 1, 1}).toString(), "B1") << name;
    }
}

// BPUs are read several at a time: BPUs with causes missing, or with no rows at all, leave exactly their own
// cells Empty, and every other cell holds its own BPU's value.
TEST(LoadStroedResults, EachBpuGetsItsOwnRowsWhenSomeLackCausesOrRows)
{
    StudyDbFixture f;
    db::Database &db = f.db();
    const int nBpus = 11;
    QStringList bpus;
    for (int b = 0; b < nBpus; ++b)
        bpus << QStringLiteral("B%1").arg(b, 2, 10, QLatin1Char('0'));
    const auto stored = [](int b, int c) { return !(b == 6 || (b == 2 && c == 0) || (b == 9 && c == 1)); };
    const auto number = [](int b, int c, int a) { return 100.0 * b + 10.0 * c + a; };
    const char *causes[] = {"C1", "C2"}, *groups[] = {"F0-4", "M0-4"};
    for (int b = 0; b < nBpus; ++b)
        for (int c = 0; c < 2; ++c)
            for (int a = 0; a < 2; ++a) {
                if (!stored(b, c))
                    continue;
                const db::Params keys{Variant(bpus[b]), Variant(QString::fromLatin1(causes[c])),
                                      Variant(QString::fromLatin1(groups[a])), Variant(number(b, c, a))};
                db.execute("INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) "
                           "VALUES (?, 2020, 1, ?, 'xxxxxxx', ?, ?, 0)",
                           keys);
                db.execute("INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES (?, 2020, 1, ?, ?, ?)",
                           keys);
                db.execute("INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) "
                           "VALUES (?, 2020, 1, ?, ?, ?, 0)",
                           keys);
            }
    dalyFromPartners(db);
    VArray cob = VArray::make2D(2, 2);
    cob.at({0, 0}) = Variant("C1");
    cob.at({1, 0}) = Variant("C2");
    VArray years = VArray::make1D(1);
    years.at({0}) = Variant(int16_t(2020));
    const VArray asg = textList({"F0-4", "M0-4"});
    const LabelSources study{years, textList(bpus), kDap1, cob, asg, asg};

    ResultArrays r;
    int asked = 0;
    const LoadOutcome out = LoadStroedResults(db, study, "S1", r, nullptr, [&](const QString &) {
        ++asked;
        return true;
    });
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_EQ(asked, 1); // B06 has no rows
    for (const VArray *arr : {&r.ArrYld, &r.ArrYll, &r.ArrDaly})
        for (int b = 0; b < nBpus; ++b)
            for (int c = 0; c < 2; ++c)
                for (int a = 0; a < 2; ++a) {
                    const std::string at = "b" + std::to_string(b) + " c" + std::to_string(c) + " a"
                                           + std::to_string(a);
                    const Variant label = arr->value({0, b, 0, c, a, 1}), value = arr->value({0, b, 0, c, a, 2});
                    if (!stored(b, c)) {
                        EXPECT_TRUE(label.isEmpty() && value.isEmpty()) << at;
                        continue;
                    }
                    EXPECT_EQ(label.toString(), groups[a]) << at;
                    // (The DALY is its IYLD plus its YLL.)
                    EXPECT_EQ(value.toDouble(), number(b, c, a) * (arr == &r.ArrDaly ? 2 : 1)) << at;
                }
}

TEST(LoadStroedResults, MissingOrBrokenResultsLeaveMemoryAsItWas)
{
    StudyDbFixture f;
    computeAndStore(f, kDap1);

    // A combination without DALY rows: the question, once; No ends the loading.
    {
        ResultArrays r = earlier();
        QStringList questions;
        const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap13), "S1", r, nullptr, [&](const QString &q) {
            questions << q;
            return false;
        });
        EXPECT_EQ(out.end, LoadEnd::Declined);
        EXPECT_EQ(questions, QStringList{QString::fromLatin1(kMissingDataQuestion)});
        expectUnchanged(r);
    }
    // Yes: DALY set 3 has no rows; nothing is loaded and nothing replaces the arrays in memory.
    {
        ResultArrays r = earlier();
        const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap13), "S1", r, nullptr,
                                                  [](const QString &) { return true; });
        EXPECT_EQ(out.end, LoadEnd::NotPresent);
        EXPECT_EQ(out.lines, (QStringList{"No DALY results present in the Table for the study S1"}));
        expectUnchanged(r);
    }
    // Results of another study's BPUs only: not present for this study.
    {
        ResultArrays r = earlier();
        const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap1), "S2", r, nullptr, {});
        EXPECT_EQ(out.end, LoadEnd::NotPresent);
        EXPECT_EQ(out.lines.first(), "No YLD results present in the Table for the study S2");
        expectUnchanged(r);
    }
    // An error in loading: the arrays in memory were let go before loading began (one set in memory at a time),
    // and nothing half-loaded takes their place.
    {
        f.db().execute("ALTER TABLE RsltDALY RENAME COLUMN PDALY TO PDALY2");
        ResultArrays r = earlier();
        const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap1), "S1", r, nullptr, {});
        EXPECT_EQ(out.end, LoadEnd::Failed);
        EXPECT_FALSE(out.errorDescription.isEmpty());
        EXPECT_FALSE(r.ArrYld.isAllocated());
        EXPECT_FALSE(r.ArrYll.isAllocated());
        EXPECT_FALSE(r.ArrDaly.isAllocated());
        EXPECT_EQ(loadErrorText("x"), "There is an error in loading the stored Results. The error is: x");
    }
    // The same when RsltYLD, read on a thread of its own while its rows are placed, fails: the error reaches the
    // loading, and the reading ends with it.
    {
        StudyDbFixture g;
        computeAndStore(g, kDap1);
        g.db().execute("ALTER TABLE RsltYLD RENAME COLUMN PYLD TO PYLD2");
        ResultArrays r = earlier();
        const LoadOutcome out = LoadStroedResults(g.db(), sources(kDap1), "S1", r, nullptr, {});
        EXPECT_EQ(out.end, LoadEnd::Failed);
        EXPECT_EQ(out.errorDescription, "Too few parameters. Expected 1.");
        EXPECT_FALSE(r.ArrYld.isAllocated());
        EXPECT_FALSE(r.ArrYll.isAllocated());
        EXPECT_FALSE(r.ArrDaly.isAllocated());
    }
}

// Values another program wrote into the result tables that are no number (infinite, not a number, text, binary
// data) are loaded as Null, each named with its table, field and place; the rest loads as stored.
TEST(LoadStroedResults, StoredValuesThatAreNoFiniteNumberLoadAsNullAndAreNamed)
{
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1);
    db::Database &db = f.db();
    // A cause without sequelae (A0101), a sequela of A0102, the YLL and the DALY of A0103, written with SQLite
    // itself and its checks off, as another program may have written them.
    db.close();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.toUtf8().constData(), &raw), SQLITE_OK);
    for (const char *sql : {
             "PRAGMA ignore_check_constraints = ON",
             "UPDATE RsltYLD SET IYLD = 9e999 WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = 'F0-4'",
             "UPDATE RsltYLD SET PYLD = 'n/a' WHERE BPUID = 'B01' AND COBCd = 'A0102' AND SqlaCd = 'S02' "
             "AND ASG = 'M15-w'",
             "UPDATE RsltYLL SET IYLL = -9e999 WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'F15-w'",
             "UPDATE RsltDALY SET PDALY = x'00ff' WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'M0-14'",
         })
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
    db.open(f.path);

    RecordedErrors errors;
    ResultArrays r;
    const LoadOutcome out = LoadStroedResults(db, sources(kDap1), "S1", r, nullptr, {}, nullptr, &errors);
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();

    EXPECT_TRUE(r.ArrYld.at({0, 0, 0, 0, 0, 2}).isNull());
    expectNear(r.ArrYld.at({0, 0, 0, 0, 0, 3}), computed.ArrYld.at({0, 0, 0, 0, 0, 3}), "PYLD beside it");
    // The sequela's cell is Null and adds nothing to the cause's sum.
    const VArray &S = r.ArrYld.at({0, 0, 0, 1, 0, 0}).array();
    EXPECT_TRUE(S.at({1, 5, 3}).isNull());
    expectNear(r.ArrYld.at({0, 0, 0, 1, 5, 3}), computed.ArrYld.at({0, 0, 0, 1, 0, 0}).array().at({0, 5, 3}),
               "sum of the other sequela");
    EXPECT_EQ(r.ArrYld.at({0, 0, 0, 1, 5, 3}).type(), vb::VarType::Single);
    EXPECT_TRUE(r.ArrYll.at({0, 1, 0, 2, 1, 2}).isNull());
    EXPECT_TRUE(r.ArrDaly.at({0, 1, 0, 2, 2, 3}).isNull());
    expectNear(r.ArrDaly.at({0, 1, 0, 2, 2, 2}), computed.ArrDaly.at({0, 1, 0, 2, 2, 2}), "IDALY beside it");
    // The DALY beside the YLL without value (F15-w) has none either, as the run gives it.
    EXPECT_TRUE(r.ArrDaly.at({0, 1, 0, 2, 1, 2}).isNull());

    ASSERT_EQ(errors.rows.size(), 6u) << errors.descriptions().join(QLatin1Char(10)).toStdString();
    const struct {
        int number;
        const char *parts[4];
    } want[] = {
        {6, {"IYLD", "BPU B01, year 2020, DAP 1, cause A0101, group F0-4", "RsltYLD", "infinite"}},
        {13, {"PYLD", "cause A0102, sequela S02, group M15-w", "RsltYLD", "\"n/a\""}},
        {6, {"IYLL", "BPU B02, year 2020, DAP 1, cause A0103, group F15-w", "RsltYLL", "infinite"}},
        {13, {"PDALY", "cause A0103, group M0-14", "RsltDALY", "binary"}},
        {5, {"IDALY", "BPU B02, year 2020, DAP 1, cause A0103, group F15-w", "RsltDALY", "where its YLL has no value"}},
        {5, {"PDALY", "BPU B02, year 2020, DAP 1, cause A0103, group F15-w", "RsltDALY", "where its YLL has no value"}},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(errors.rows[i].number, want[i].number) << i;
        for (const char *part : want[i].parts)
            EXPECT_TRUE(errors.rows[i].description.contains(QString::fromUtf8(part)))
                << errors.rows[i].description.toStdString() << " lacks " << part;
        EXPECT_TRUE(errors.rows[i].description.endsWith("it is loaded as Null")) << i;
    }
}

// Every stored row goes to the place of its key, whatever the rows beside it: a row deleted, or its group renamed to
// one the study does not have, leaves that one place Empty (named once per table), a row of a key the study does
// not have is named and not loaded, and every other cell holds its own stored value, of the computed type.
TEST(LoadStroedResults, EveryRowGoesToThePlaceOfItsKey)
{
    enum Kind { Yld, Yll, Daly };
    struct Cell {
        Kind kind;
        int b, c, a;
        bool empty; // else it differs (a sum over sequelae of which one is missing)
    };
    const struct {
        const char *change;
        std::vector<Cell> cells;
        std::vector<std::vector<const char *>> named; // each record's parts, in order
        int notLoaded;                                // rows left out and cells without a row
    } cases[] = {
        {"DELETE FROM RsltYLL WHERE BPUID = 'B01' AND COBCd = 'A0103' AND ASG = 'F0-14'",
         {{Yll, 0, 2, 0, true}},
         {{"RsltYLL has no row for 1 ", "BPU B01, year 2020, DAP 1, cause A0103, group F0-14", "left empty"}},
         1},
        {"UPDATE RsltYLL SET ASG = 'F999' WHERE BPUID = 'B01' AND COBCd = 'A0103' AND ASG = 'F0-14'",
         {{Yll, 0, 2, 0, true}},
         {{"RsltYLL holds a row of the age-sex group \"F999\" for BPU B01, year 2020, DAP 1, cause A0103",
           "not loaded"},
          {"RsltYLL has no row for 1 ", "group F0-14"}},
         2},
        {"UPDATE RsltYLD SET ASG = 'F999' WHERE BPUID = 'B02' AND COBCd = 'A0101' AND ASG = 'F05-14'",
         {{Yld, 1, 0, 1, true}},
         {{"RsltYLD holds a row of the age-sex group \"F999\" for BPU B02", "cause A0101"},
          {"RsltYLD has no row for 1 ", "cause A0101, group F05-14"}},
         2},
        // A sequela's row: its cell of the sequela table stays Empty, and the cause sums the other sequela.
        {"DELETE FROM RsltYLD WHERE BPUID = 'B02' AND COBCd = 'A0102' AND SqlaCd = 'S01' AND ASG = 'F0-4'",
         {{Yld, 1, 1, 0, false}},
         {{"RsltYLD has no row for 1 ", "BPU B02, year 2020, DAP 1, cause A0102, sequela S01, group F0-4"}},
         1},
        // Two rows of one table: named once, with their count.
        {"DELETE FROM RsltDALY WHERE BPUID = 'B02' AND ASG = 'M0-14' AND COBCd IN ('A0101', 'A0103')",
         {{Daly, 1, 0, 2, true}, {Daly, 1, 2, 2, true}},
         {{"RsltDALY has no row for 2 ", "BPU B02, year 2020, DAP 1, cause A0101, group M0-14"}},
         2},
        // In both BPUs, whose runs of the cause are alike: each run is named and counted.
        {"DELETE FROM RsltYLD WHERE COBCd = 'A0102' AND SqlaCd = 'S01' AND ASG = 'F0-4'",
         {{Yld, 0, 1, 0, false}, {Yld, 1, 1, 0, false}},
         {{"RsltYLD has no row for 2 ", "BPU B01, year 2020, DAP 1, cause A0102, sequela S01, group F0-4"}},
         2},
        {"UPDATE RsltYLD SET SqlaCd = 'S99' WHERE COBCd = 'A0102' AND SqlaCd = 'S01' AND ASG = 'F0-4'",
         {{Yld, 0, 1, 0, false}, {Yld, 1, 1, 0, false}},
         {{"RsltYLD holds a row of the sequela S99 for BPU B01, year 2020, DAP 1, cause A0102", "not loaded"},
          {"RsltYLD holds a row of the sequela S99 for BPU B02, year 2020, DAP 1, cause A0102", "not loaded"},
          {"RsltYLD has no row for 2 ", "BPU B01, year 2020, DAP 1, cause A0102, sequela S01, group F0-4"}},
         4},
        {"INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES ('B02', 2020, 1, 'A0103', 'A00', 1)",
         {},
         {{"RsltYLL holds a row of the age-sex group \"A00\" for BPU B02, year 2020, DAP 1, cause A0103"}},
         1},
        {"INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) VALUES ('B01', 2020, 1, 'X9', 'F0-14', "
         "1, 1)",
         {},
         {{"RsltDALY holds 1 rows of a cause for BPU B01, year 2020, DAP 1, cause X9"}},
         1},
    };
    for (const auto &c : cases) {
        StudyDbFixture f;
        const ResultArrays computed = computeAndStore(f, kDap1);
        f.db().execute(QString::fromLatin1(c.change));
        ResultArrays r;
        RecordedErrors errors;
        const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap1), "S1", r, nullptr, {}, nullptr, &errors);
        ASSERT_EQ(out.end, LoadEnd::Loaded) << c.change << ": " << out.errorDescription.toStdString();
        EXPECT_EQ(out.notLoaded, c.notLoaded) << c.change;
        EXPECT_EQ(errors.rows.size(), c.named.size()) << c.change;
        for (size_t i = 0; i < std::min(c.named.size(), errors.rows.size()); ++i)
            for (const char *part : c.named[i])
                EXPECT_TRUE(errors.rows[i].description.contains(QString::fromUtf8(part)))
                    << errors.rows[i].description.toStdString() << " lacks " << part;
        const VArray *loadedOf[] = {&r.ArrYld, &r.ArrYll, &r.ArrDaly};
        const VArray *computedOf[] = {&computed.ArrYld, &computed.ArrYll, &computed.ArrDaly};
        for (int kind = 0; kind < 3; ++kind) {
            const VArray &want = *computedOf[kind], &got = *loadedOf[kind];
            for (int b = 0; b < 2; ++b)
                for (int cause = 0; cause < 3; ++cause)
                    for (int a = 0; a <= want.ubound(5); ++a) {
                        const auto listed = std::find_if(c.cells.begin(), c.cells.end(), [&](const Cell &x) {
                            return x.kind == kind && x.b == b && x.c == cause && x.a == a;
                        });
                        const std::string at = std::string(c.change) + " kind " + std::to_string(kind) + " b"
                                               + std::to_string(b) + " c" + std::to_string(cause) + " a"
                                               + std::to_string(a);
                        for (int m = 1; m <= want.ubound(6); ++m) {
                            const Variant w = want.value(0, b, 0, cause, a, m), g = got.value(0, b, 0, cause, a, m);
                            if (listed != c.cells.end()) {
                                if (listed->empty) {
                                    EXPECT_TRUE(g.isEmpty()) << at << " m" << m;
                                }
                                continue;
                            }
                            if (m == 1) {
                                EXPECT_EQ(g.toString(), w.toString()) << at;
                                continue;
                            }
                            EXPECT_EQ(g.type(), w.type()) << at << " m" << m;
                            EXPECT_EQ(g.toDouble(), w.toDouble()) << at << " m" << m;
                        }
                    }
        }
    }
    // The sequela case: the deleted row's cell is Empty, the cause holds the other sequela's value.
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1);
    f.db().execute(QString::fromLatin1(cases[3].change));
    ResultArrays r;
    ASSERT_EQ(LoadStroedResults(f.db(), sources(kDap1), "S1", r, nullptr, {}).end, LoadEnd::Loaded);
    const VArray S = r.ArrYld.value(0, 1, 0, 1, 0, 0).array();
    const VArray want = computed.ArrYld.value(0, 1, 0, 1, 0, 0).array();
    EXPECT_TRUE(S.value(0, 0, 2).isEmpty());
    EXPECT_EQ(S.value(0, 1, 2).toDouble(), want.value(0, 1, 2).toDouble());
    EXPECT_EQ(r.ArrYld.value(0, 1, 0, 1, 0, 2).toDouble(), want.value(1, 0, 2).toDouble());
}

TEST(LoadStroedResults, StoredValuesThatCannotBeYearsOfLifeLoadAsNullAndAreNamed)
{
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1);
    db::Database &db = f.db();
    // Finite values another program may have written: below 0 or above the bounds table's most years of a result
    // cell cannot be; the bound and 0 can.
    // A cell's most is its group's: 15 million people a year of width, each with 130 years (F0-14: 2.9e10).
    const double high = boundOf(Quantity::ResultYears).high, groupHigh = groupResultHigh(0, 15);
    const QString over = QString::number(5 * high, 'g', 17), most = QString::number(groupHigh, 'g', 17);
    const struct {
        QString sql;
        QString named; // what the error says, or empty when the value loads as it is
    } cases[] = {
        {"UPDATE RsltYLD SET IYLD = -5 WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = 'F0-4'", "IYLD of BPU B01"},
        {"UPDATE RsltYLD SET IYLD = -1e-300 WHERE BPUID = 'B01' AND COBCd = 'A0102' AND SqlaCd = 'S01' "
         "AND ASG = 'F0-4'",
         "sequela S01"},
        // Within the table's most, past the group's.
        {"UPDATE RsltYLL SET IYLL = 1.2e11 WHERE BPUID = 'B02' AND COBCd = 'A0101' AND ASG = 'F0-14'",
         "is 120000000000, more than its group can hold: " + boundNumber(groupHigh) + " years"},
        {"UPDATE RsltYLL SET IYLL = -1e6 WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'F15-w'", "is -1000000"},
        // Past the bounds table's most years of a result cell, as the run's bounds on its inputs keep it.
        {"UPDATE RsltDALY SET IDALY = " + over + " WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'M0-14'",
         "is " + vb::CStr(Variant(5 * high)) + ", which is outside 0 to " + boundNumber(high) + " years"},
        {"UPDATE RsltDALY SET PDALY = 1e308 WHERE BPUID = 'B02' AND COBCd = 'A0103' AND ASG = 'M0-14'",
         "PDALY of BPU B02"},
        {"UPDATE RsltDALY SET IDALY = " + most + " WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = 'F0-14'", ""},
        {"UPDATE RsltYLL SET IYLL = 0 WHERE BPUID = 'B01' AND COBCd = 'A0101' AND ASG = 'F0-14'", ""},
    };
    db.close();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto &c : cases) {
        ASSERT_EQ(sqlite3_exec(raw, c.sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << c.sql.toStdString();
        ASSERT_EQ(sqlite3_changes(raw), 1) << c.sql.toStdString();
    }
    sqlite3_close(raw);
    db.open(f.path);

    RecordedErrors errors;
    ResultArrays r;
    const LoadOutcome out = LoadStroedResults(db, sources(kDap1), "S1", r, nullptr, {}, nullptr, &errors);
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_TRUE(r.ArrYld.value(0, 0, 0, 0, 0, 2).isNull());
    EXPECT_TRUE(r.ArrYld.value(0, 0, 0, 1, 0, 0).array().value(0, 0, 2).isNull());
    // The sequela that cannot be adds nothing to its cause's sum.
    expectNear(r.ArrYld.value(0, 0, 0, 1, 0, 2), computed.ArrYld.value(0, 0, 0, 1, 0, 0).array().value(1, 0, 2),
               "sum of the other sequela");
    EXPECT_TRUE(r.ArrYll.value(0, 1, 0, 2, 1, 2).isNull());
    EXPECT_TRUE(r.ArrDaly.value(0, 1, 0, 2, 2, 3).isNull());
    EXPECT_EQ(r.ArrDaly.value(0, 0, 0, 0, 0, 2).toDouble(), groupHigh);
    EXPECT_TRUE(r.ArrYll.value(0, 1, 0, 0, 0, 2).isNull());
    EXPECT_TRUE(r.ArrDaly.value(0, 1, 0, 2, 2, 2).isNull());
    EXPECT_EQ(r.ArrYll.value(0, 0, 0, 0, 0, 2).toDouble(), 0.0);

    // The YLL of 0 no longer adds up with the PDALY stored beside it (the IDALY there has a YLD part loaded as
    // Null, so it is not checked); the DALYs beside the YLLs without value have none either.
    ASSERT_EQ(errors.rows.size(), 11u) << errors.descriptions().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(errors.rows[8].description.startsWith(
        "The stored PDALY of BPU B01, year 2020, DAP 1, cause A0101, group F0-14 in RsltDALY is "))
        << errors.rows[8].description.toStdString();
    for (size_t row : {6, 7, 9, 10})
        EXPECT_TRUE(errors.rows[row].description.contains(", where its YLL has no value: it is loaded as Null"))
            << errors.rows[row].description.toStdString();
    const int numbers[] = {5, 5, 6, 5, 6, 6};
    size_t i = 0;
    for (const auto &c : cases) {
        if (c.named.isEmpty())
            continue;
        EXPECT_EQ(errors.rows[i].number, numbers[i]) << c.sql.toStdString();
        EXPECT_TRUE(errors.rows[i].description.contains(c.named)) << errors.rows[i].description.toStdString();
        EXPECT_TRUE(errors.rows[i].description.endsWith("it is loaded as Null")) << i;
        ++i;
    }
}

TEST(LoadStroedResults, ACauseSummedOverItsSequelaeComesBackAsTheRunComputedIt)
{
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap13);
    ResultArrays loaded;
    ASSERT_EQ(LoadStroedResults(f.db(), sources(kDap13), "S1", loaded, nullptr, {}).end, LoadEnd::Loaded);
    // A0102 has two sequelae: its cells are their single-precision sum, to the last bit, as after the run.
    int compared = 0;
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 2; ++k)
            for (int a = 0; a < 6; ++a)
                for (int m = 2; m <= 3; ++m) {
                    const Variant want = computed.ArrYld.value(0, b, k, 1, a, m);
                    const Variant got = loaded.ArrYld.value(0, b, k, 1, a, m);
                    ASSERT_TRUE(want.isNumberType()) << want.debugText().toStdString();
                    EXPECT_EQ(got.toDouble(), want.toDouble()) << b << k << a << m;
                    ++compared;
                }
    EXPECT_EQ(compared, 48);

    // A group whose sequelae hold no value: nothing is added, the cell has no value (Null) as the run gives it.
    db::Database &db = f.db();
    db.execute("UPDATE RsltYLD SET IYLD = NULL WHERE BPUID = 'B01' AND DAPID = 1 AND COBCd = 'A0102' AND ASG = ?",
               {Variant(kYld[2])});
    ASSERT_EQ(LoadStroedResults(db, sources(kDap13), "S1", loaded, nullptr, {}).end, LoadEnd::Loaded);
    EXPECT_TRUE(loaded.ArrYld.value(0, 0, 0, 1, 2, 2).isNull())
        << loaded.ArrYld.value(0, 0, 0, 1, 2, 2).debugText().toStdString();
    EXPECT_EQ(loaded.ArrYld.value(0, 0, 0, 1, 2, 3).toDouble(), computed.ArrYld.value(0, 0, 0, 1, 2, 3).toDouble());
}

// The three tables are read side by side on connections of their own, which all read one state of the file: no
// other program can commit a change while they read. Inside a transaction of the caller's the loading reads on
// the caller's connection, so it also sees what that transaction wrote.
TEST(LoadStroedResults, TheTablesReadSideBySideSeeOneStateOfTheFile)
{
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    const char *change = "UPDATE RsltYLL SET IYLL = 99 WHERE BPUID = 'B02'";
    int whileLoading = SQLITE_OK, calls = 0;
    ResultArrays loaded;
    const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap1), "S1", loaded, nullptr, {}, nullptr, nullptr, [&] {
        if (calls++ == 0)
            whileLoading = sqlite3_exec(other, change, nullptr, nullptr, nullptr);
    });
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(whileLoading & 0xff, SQLITE_BUSY); // refused while the tables are read
    EXPECT_EQ(loaded.ArrYll.value(0, 1, 0, 0, 0, 2).toDouble(), computed.ArrYll.value(0, 1, 0, 0, 0, 2).toDouble());
    // Once loaded, the file is free again.
    EXPECT_EQ(sqlite3_exec(other, change, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // In the caller's transaction: what it changed is loaded (and no side connection waits for its lock).
    f.db().begin();
    f.db().execute("UPDATE RsltYLL SET IYLL = 7 WHERE BPUID = 'B01'");
    ResultArrays inside;
    calls = 0;
    const LoadOutcome nested = LoadStroedResults(f.db(), sources(kDap1), "S1", inside, nullptr, {}, nullptr, nullptr,
                                                 [&] { ++calls; });
    f.db().rollback();
    ASSERT_EQ(nested.end, LoadEnd::Loaded) << nested.errorDescription.toStdString();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(inside.ArrYll.value(0, 0, 0, 0, 0, 2).toDouble(), 7.0);
    EXPECT_EQ(inside.ArrYll.value(0, 1, 0, 0, 0, 2).toDouble(), 99.0);
}

namespace {

// Statements that copy each result table's rows of a BPU in 2020, with set applied and other values.
std::vector<QString> copies(const char *bpu, const char *set)
{
    std::vector<QString> out;
    for (const auto &[table, values] : {std::pair{"RsltYLD", "IYLD = 999, PYLD = 998"},
                                        {"RsltYLL", "IYLL = 999"},
                                        {"RsltDALY", "IDALY = 999, PDALY = 998"}}) {
        out.push_back(QStringLiteral("CREATE TEMP TABLE c AS SELECT * FROM %1 WHERE BPUID = '%2' AND YEAR = 2020")
                          .arg(QString::fromLatin1(table), QString::fromLatin1(bpu)));
        out.push_back(QStringLiteral("UPDATE c SET %1, %2").arg(QString::fromLatin1(set), QString::fromLatin1(values)));
        out.push_back(QStringLiteral("INSERT INTO %1 SELECT * FROM c").arg(QString::fromLatin1(table)));
        out.push_back(QStringLiteral("DROP TABLE c"));
    }
    return out;
}

} // namespace

// Each BPU and year loads its own rows, whatever the tables hold beside them: rows of other years before and after
// the study's, of BPUs the study does not have on either side of its own, codes stored in another case (the last
// rows of a BPU too), a table without its key; in tables keyed by YEAR first and by BPUID first.
TEST(LoadStroedResults, EachBpuAndYearLoadsItsOwnRowsAlone)
{
    const auto join = [](std::vector<std::vector<QString>> lists) {
        std::vector<QString> all;
        for (const std::vector<QString> &p : lists)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const struct {
        const char *what;
        std::vector<QString> changes;
    } cases[] = {
        {"other years",
         join({copies("B01", "YEAR = 2019"), copies("B01", "YEAR = 2021"), copies("B02", "YEAR = 2021")})},
        {"other BPUs", join({copies("B01", "BPUID = 'A99'"), copies("B01", "BPUID = 'B015'"),
                             copies("B02", "BPUID = 'B03'"), copies("B02", "BPUID = 7")})},
        {"codes in another case",
         {"UPDATE RsltYLD SET COBCd = lower(COBCd), SqlaCd = lower(SqlaCd) WHERE BPUID = 'B01' AND COBCd = 'A0103'",
          "UPDATE RsltYLD SET SqlaCd = lower(SqlaCd) WHERE BPUID = 'B02' AND COBCd = 'A0102' AND SqlaCd = 'S02'",
          "UPDATE RsltYLL SET COBCd = lower(COBCd) WHERE BPUID = 'B02' AND COBCd = 'A0103'",
          "UPDATE RsltDALY SET COBCd = lower(COBCd) WHERE COBCd = 'A0103' AND DAPID = 3"}},
        {"a table without its key",
         join({{"CREATE TABLE k AS SELECT * FROM RsltYLL", "DROP TABLE RsltYLL", "ALTER TABLE k RENAME TO RsltYLL"},
               copies("B01", "YEAR = 2019"),
               copies("B02", "BPUID = 'B015'")})},
    };
    for (const auto &c : cases)
        for (const Layout layout : {Layout::Today, Layout::KeyedByBpu}) {
            SCOPED_TRACE(layout == Layout::Today ? "keyed by year" : "keyed by BPU");
            const ChangedLoad l = loadAfterChanges(kDap13, QStringList(c.changes.begin(), c.changes.end()),
                                                   std::nullopt, layout);
            const ResultArrays &computed = l.computed, &r = l.loaded;
            const LoadOutcome &out = l.out;
            const RecordedErrors &errors = l.errors;
            ASSERT_EQ(out.end, LoadEnd::Loaded) << c.what << ": " << out.errorDescription.toStdString();
            // The rows outside the study are named, with their count, and nothing else is.
            qint64 named = 0;
            for (const RecordedErrors::Entry &e : errors.rows) {
                EXPECT_TRUE(e.description.contains(" rows of ") && e.description.endsWith("they are not loaded"))
                    << c.what << ": " << e.description.toStdString();
                named += e.description.section(' ', 4, 4).toLongLong();
            }
            EXPECT_EQ(out.notLoaded, named) << c.what;
            EXPECT_EQ(errors.rows.empty(), QByteArray(c.what) == "codes in another case") << c.what;
            expectSameCells(computed.ArrYld, r.ArrYld, std::string(c.what) + " YLD");
            expectSameCells(computed.ArrYll, r.ArrYll, std::string(c.what) + " YLL");
            expectSameCells(computed.ArrDaly, r.ArrDaly, std::string(c.what) + " DALY");
        }
}
