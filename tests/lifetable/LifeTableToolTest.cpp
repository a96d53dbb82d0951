// The life-table tool without its windows: generated ages, the checks of a generation in their order, rate
// scaling, decimal infant mortality, rounding that leaves text alone, and Save As that never loses a file.
#include "ScriptedUi.h"
#include "TestDirs.h"
#include "lifetable/LifeTableTool.h"
#include "lifetable/TableSaveAs.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/value/Runtime.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
namespace fmt = vorn::formats;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// Keeps the notice texts in the order they arrive, so a test can ask which check spoke first. The
// sink gives no answer back; it only records.
class Notices : public ui::NoticeSink
{
public:
    // Only the text is kept; whatever else a notice carries is dropped, so these tests cannot tell
    // one kind of notice from another.
    void notify(const ui::Notice &n) override { texts << n.text; }
    QStringList texts;
};

// Ages 0, 1, 5, ..., 70 with rates rising from 0.02 (per 1 when the denominator is 1).
LtEntry entryOf(double rateScale = 1, int method = LtStandard)
{
    LtEntry e;
    // This pattern gives 16 rows, so the row indexes used below are fixed: 0 is age 0, 3 is age
    // 10, 4 is age 15 and 15 is the last age, 70. Changing the pattern or the step shifts them
    // all.
    const QStringList ages = ltGeneratedAges(LtInitialAges::ZeroOneFour, 5, 70);
    for (int i = 0; i < ages.size(); ++i) {
        // Row 0 has 0.03, row 1 drops to 0.0014 and the rates then climb to 0.001 + 0.0004 * 225 =
        // 0.091 at age 70, each times rateScale. They stay between 0 and 1 once divided by the
        // denominator, as the rate check asks.
        const double rate = (i == 0 ? 0.03 : 0.001 + 0.0004 * i * i) * rateScale;
        e.rows.push_back({ages[i], vb::formatDouble(rate), QString::number(10000 - 400 * i)});
    }
    e.imr = "0";
    e.imrDenominator = "1000";
    e.pgr = "0";
    // The denominator equals the scale, so the division undoes the scaling: entryOf(1000) types 30
    // for age 0 and means 0.03 again.
    e.asdrDenominator = QString::number(rateScale);
    e.method = method;
    return e;
}

// Each call has its own sink and output, so no message of an earlier case can be taken for this
// one's. An empty result means that nothing was said. The settings belong to the caller and carry
// over from call to call.
QString firstNotice(const LtEntry &e, VornSettings &s)
{
    Notices n;
    LtGenerated out;
    generateLifeTable(e, s, &n, out);
    return n.texts.isEmpty() ? QString() : n.texts.first();
}

double cellOf(const LtGenerated &t, int r, int c)
{
    return t.table.array()(r, c).toDouble();
}

} // namespace

TEST(LifeTableTool, GeneratedAgesFollowThePatternAndStep)
{
    struct Case {
        LtInitialAges pattern;
        int step;
        double last;
        const char *ages;
    } cases[] = {
        {LtInitialAges::ZeroOneFour, 5, 70, "0,1,5,10,15,20,25,30,35,40,45,50,55,60,65,70"},
        {LtInitialAges::ZeroOneTwo, 5, 70, "0,1,2,5,10,15,20,25,30,35,40,45,50,55,60,65,70"},
        {LtInitialAges::FiveYears, 5, 70, "0,5,10,15,20,25,30,35,40,45,50,55,60,65,70"},
        {LtInitialAges::ZeroOneFour, 10, 70, "0,1,10,20,30,40,50,60,70"},
        {LtInitialAges::TenYears, 10, 70, "0,10,20,30,40,50,60,70"},
        {LtInitialAges::FiveYears, 5, 75, "0,5,10,15,20,25,30,35,40,45,50,55,60,65,70,75"},
    };
    // Comparing the joined text checks the count, the order and the spelling of the ages at once:
    // "5.0" in place of "5" would fail.
    for (const Case &c : cases)
        EXPECT_EQ(ltGeneratedAges(c.pattern, c.step, c.last).join(','), c.ages) << c.ages;

    // 72 is no multiple of 5 and 75 is none of 10, so both get a message; 75 is 15 steps of 5 and
    // passes. An empty box passes too. The message is compared letter for letter, its spelling
    // included.
    EXPECT_TRUE(ltLastAgeMessage("72", 5).startsWith("GIVEN VALUE DOSENOT FALL UNDER 5 YEAR AGE INTERVAL, \r"));
    EXPECT_TRUE(ltLastAgeMessage("75", 10).contains("10 YEAR"));
    EXPECT_EQ(ltLastAgeMessage("75", 5), "");
    EXPECT_EQ(ltLastAgeMessage("", 10), "");
}

TEST(LifeTableTool, EachCheckStopsWithItsMessage)
{
    VornSettings s;
    // Each case breaks one thing in an entry that otherwise passes, so the message can only come
    // from that change. In the scaled case row 3 is age 10, and 1500 / 1000 = 1.5 lies above 1,
    // while the message quotes the rate as typed.
    struct Case {
        const char *what;
        std::function<void(LtEntry &)> change;
        const char *message; // start of the first message; empty: the table is made
    } cases[] = {
        {"designed boxes", [](LtEntry &) {}, ""},
        {"IMR above its denominator", [](LtEntry &e) { e.imr = "1500"; }, "Enter proper values for IMR"},
        {"IMR 35 per 1000", [](LtEntry &e) { e.imr = "35"; }, ""},
        {"zero IMR denominator", [](LtEntry &e) { e.imr = "35", e.imrDenominator = "0"; }, "Division by zero"},
        {"no rows", [](LtEntry &e) { e.rows.clear(); }, "Make sure that you have entered data on the grid:"},
        {"a rate missing", [](LtEntry &e) { e.rows.back()[1] = ""; }, "Make sure that you have entered data"},
        {"rate above 1 once scaled", [](LtEntry &e) { e.rows[3][1] = "1500", e.asdrDenominator = "1000"; },
         "The ASDR (1500) for the BAI 10 divided by the ASDR denominator should be between the range of 0 to 1."},
        {"denominator 0 passes rates as typed", [](LtEntry &e) { e.asdrDenominator = "0"; }, ""},
        // The Keyfitz limits are not asked of the other methods.
        {"Standard from age 5, limits empty", [](LtEntry &e) { e.rows.erase(e.rows.begin(), e.rows.begin() + 2); }, ""},
    };
    for (const Case &c : cases) {
        // A fresh entry for each case: the changes erase rows and overwrite boxes, and would
        // otherwise pile up.
        LtEntry e = entryOf();
        c.change(e);
        const QString got = firstNotice(e, s);
        // Every text starts with an empty string, so a case that expects silence needs the exact
        // comparison; startsWith would pass whatever was said.
        if (*c.message)
            EXPECT_TRUE(got.startsWith(c.message)) << c.what << ": " << got.toStdString();
        else
            EXPECT_EQ(got, "") << c.what;
    }

    // The ages end at 70, so 80 and 90 fall outside them. The pair 80 and 60 is also in the wrong
    // order, yet the lower limit's own message comes first, which pins the order of the checks.
    // Equal limits are refused like reversed ones.
    struct Limits {
        const char *lower, *upper, *message;
    } keyfitz[] = {
        {"10", "60", ""},
        {"80", "60", "Enter valid Lower limit for Keyfitz method:"},
        {"10", "90", "Enter valid Upper limit for Keyfitz method:"},
        {"60", "10", "The Upper limit for Keyfitz method should aleays be greater then the Lower limit:"},
        {"20", "20", "The Upper limit for Keyfitz method should aleays be greater then the Lower limit:"},
    };
    for (const Limits &l : keyfitz) {
        LtEntry e = entryOf(1, LtKeyfitz);
        e.kfLower = l.lower;
        e.kfUpper = l.upper;
        EXPECT_EQ(firstNotice(e, s), l.message) << l.lower << "-" << l.upper;
    }
    // This reads what the last pair, 20 and 20, left behind: the limit is kept although that pair
    // ended in a message. It depends on the order of the cases above and on their sharing one
    // settings object.
    EXPECT_EQ(vb::CDbl(s.vKFupprlmt), 20.0) << "Keyfitz limits are kept for the next generation";
}

TEST(LifeTableTool, ScaledRatesDecimalImrAndRounding)
{
    VornSettings s;
    s.LfTbDecPlcs = vb::Variant(QStringLiteral("6"));
    Notices n;
    LtGenerated perOne, perThousand;
    ASSERT_TRUE(generateLifeTable(entryOf(1), s, &n, perOne));
    ASSERT_TRUE(generateLifeTable(entryOf(1000), s, &n, perThousand)) << n.texts.join('|').toStdString();
    // One pass for each of the 16 ages. The tolerance is there because a rate multiplied by 1000,
    // written as text and divided again need not come back with the same last bit.
    for (int r = 0; r < 16; ++r)
        EXPECT_NEAR(perThousand.table.array()(r, LtMx).toDouble(), perOne.table.array()(r, LtMx).toDouble(), 1e-15);
    EXPECT_DOUBLE_EQ(cellOf(perOne, 15, LtEx), cellOf(perThousand, 15, LtEx));
    EXPECT_EQ(perOne.headers.size(), 12);
    // The upper bound counts from 0, so 11 means 12 columns, one for each heading.
    EXPECT_EQ(perOne.table.array().ubound(2), 11);
    // The last age group is open, so its width is the text "W" and not a number.
    EXPECT_EQ(vb::CStr(perOne.table.array()(15, LtN)), "W");

    // An IMR in decimals with denominator 1 is the same rate as 35 per 1,000; no IMR takes q0 from the rate.
    LtEntry per1000 = entryOf(), decimal = entryOf(), none = entryOf();
    per1000.imr = "35";
    decimal.imr = "0.035";
    decimal.imrDenominator = "1";
    none.imr = "";
    LtGenerated a, b, c;
    ASSERT_TRUE(generateLifeTable(per1000, s, &n, a));
    ASSERT_TRUE(generateLifeTable(decimal, s, &n, b));
    ASSERT_TRUE(generateLifeTable(none, s, &n, c));
    EXPECT_DOUBLE_EQ(cellOf(a, 0, LtQx), cellOf(b, 0, LtQx));
    // With a0 below 1 the row's own rate of 0.03 gives a q0 under 0.03, so a value above it shows
    // that the IMR of 0.035 was used.
    EXPECT_GT(cellOf(b, 0, LtQx), 0.03);
    // Own rate 0.03 over one year, a0 from the band of 30 per 1,000.
    EXPECT_NEAR(cellOf(c, 0, LtQx), 0.03 / (1 + (1 - cellOf(c, 0, LtAx)) * 0.03), 1e-6);

    // Decimals: qx rounded to 3 places, "NA" of Keyfitz's open row left as text.
    s.LfTbDecPlcs = vb::Variant(QStringLiteral("3"));
    LtEntry kf = entryOf(1, LtKeyfitz);
    kf.kfLower = "10";
    kf.kfUpper = "60";
    LtGenerated k;
    ASSERT_TRUE(generateLifeTable(kf, s, &n, k));
    EXPECT_EQ(k.headers.last(), "POP");
    EXPECT_EQ(k.method, LtKeyfitz);
    EXPECT_EQ(vb::CStr(k.table.array()(15, LtAx)), "NA");
    const double q = cellOf(k, 4, LtQx);
    // A value already rounded to 3 places does not change when rounded again, so equality proves
    // that the table holds the rounded figure.
    EXPECT_DOUBLE_EQ(q, vb::Round(q, 3));
    EXPECT_EQ(vb::CStr(k.table.array()(4, LtX)), "15") << "the ages are not rounded";
}

TEST(LifeTableTool, FieldNamesFollowTheTablesMethod)
{
    auto names = [](int m) {
        QStringList out;
        // The variant has a name of its own because the array below is a reference into it and
        // must not outlive it.
        const vb::Variant v = ltFieldNames(m);
        const vb::VArray &a = v.array();
        for (int i = 0; i <= a.ubound(1); ++i)
            out << vb::CStr(a(i));
        return out.join(',');
    };
    // The comparison heeds case: Standard spells its tenth field LTMX, the other methods Lmtx.
    // Keyfitz and Reed-Merrell each add a thirteenth field at the end.
    EXPECT_EQ(names(LtStandard), "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,LTMX,TX,EX");
    EXPECT_EQ(names(LtKeyfitz), "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,Lmtx,TX,EX,POP");
    EXPECT_EQ(names(LtReedMerrell), "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,Lmtx,TX,EX,RSlx");
    EXPECT_EQ(names(LtGreville), "Agex,ASDR,Agen,AX,QX,PX,SLX,Ltdx,Blx,Lmtx,TX,EX");
}

namespace {

// Two rows of two columns, mixing text and numbers as a life table does, with one field name for
// each column. An empty studyDb stands for a save with no study database to protect.
TableSave smallTable(const QString &studyDb = {})
{
    vb::VArray rows({{0, 1}, {0, 1}});
    rows(0, 0) = vb::Variant(QStringLiteral("0"));
    rows(0, 1) = vb::Variant(0.5);
    rows(1, 0) = vb::Variant(QStringLiteral("W"));
    rows(1, 1) = vb::Variant(0.25);
    vb::VArray names({vb::Dim{0, 1}});
    names(0) = vb::Variant(QStringLiteral("Agex"));
    names(1) = vb::Variant(QStringLiteral("EX"));
    return TableSave{vb::Variant(rows), vb::Variant(names), QStringLiteral("/stat"), studyDb};
}

} // namespace

TEST(TableSaveAs, ExistingFilesAreAskedAboutAndKeptWhenTheExportFails)
{
    vorntest::ScriptedUi ui;
    auto dir = vorntest::makeTempDir();
    ui::CommonDialog dlg;
    for (const char *file : {"t.txt", "t.dbf", "t.wk1", "t.xls"}) {
        const QString path = dir->filePath(file);
        ASSERT_TRUE(vorntest::writeTextFile(path, "old"));
        // Cancel keeps the file; so does an export that fails (here: one field name short).
        ui.prompter.answerFile(path).answerMsg(ui::vbCancel, "The specified file already exists");
        EXPECT_FALSE(saveTableAs(smallTable(), dlg));
        if (QString(file) != "t.txt") {
            TableSave broken = smallTable();
            // One name for two columns makes the export fail after the user has agreed to replace
            // the file, which is the moment when the old content could be lost.
            const vb::VArray oneName({vb::Dim{0, 0}});
            broken.fieldNames = vb::Variant(oneName);
            ui.prompter.answerFile(path).answerMsg(ui::vbOK, "already exists").answerMsg(ui::vbOK, "Unable to save");
            EXPECT_FALSE(saveTableAs(broken, dlg));
        }
        EXPECT_EQ(vorntest::readFileBytes(path), "old") << file;
        // OK replaces it.
        ui.prompter.reset();
        ui.prompter.answerFile(path).answerMsg(ui::vbOK, "already exists").answerMsg(ui::vbOK, "Data exported");
        EXPECT_TRUE(saveTableAs(smallTable(), dlg)) << file;
        // The reader wants a DBF table as its folder plus the file name, and the other kinds as
        // the file's path. The spreadsheets then name the table after the file, without its
        // ending; the text file takes its separators there.
        const QString location = QString(file) == "t.dbf" ? dir->path() : path;
        const QString name = QString(file) == "t.txt" ? ";\r\n" : QString(file) == "t.dbf" ? "t.dbf" : "t";
        const vb::Variant back = ImportToArr(location, name, &programBoxes);
        ASSERT_TRUE(back.isArray()) << file;
        EXPECT_EQ(vb::CStr(back.array()(1, 0)), "W") << file;
        // Compared as a number, since the kinds may hand the cell back as text or as a number.
        EXPECT_EQ(vb::Val(vb::CStr(back.array()(1, 1))), 0.25) << file;
    }
    // Four kinds, four files: a copy set aside during a replacement must be gone by now, after
    // failed exports as well.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 4) << "nothing left aside";
    // The prompter was reset before the last successful save, so its first box is that save's file
    // dialog.
    const auto &dlgReq = ui.prompter.boxes().front().file;
    EXPECT_EQ(dlgReq.flags & ui::cdlOFNFileMustExist, 0) << "a new file name is accepted";
}

TEST(TableSaveAs, DatabasesGetATableAndTheStudyDatabaseIsRefused)
{
    vorntest::ScriptedUi ui;
    auto dir = vorntest::makeTempDir();
    ui::CommonDialog dlg;
    const QString path = dir->filePath("Results.mdb");
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
    ASSERT_TRUE(saveTableAs(smallTable(), dlg));

    // No: a second table in the same database, named in the input box; an unsafe name or an empty answer
    // writes nothing, and says so.
    ui.prompter.answerFile(path).answerMsg(ui::vbNo, "[No] to Add a new table").answerInput("x\"; DROP TABLE y");
    ui.prompter.answerMsg(ui::vbOK, "cannot be a table name");
    EXPECT_FALSE(saveTableAs(smallTable(), dlg));
    ui.prompter.answerFile(path).answerMsg(ui::vbNo).answerInput("").answerMsg(ui::vbOK, "No table name was "
                                                                                         "entered: nothing was saved.");
    EXPECT_FALSE(saveTableAs(smallTable(), dlg));
    ui.prompter.answerFile(path).answerMsg(ui::vbNo).answerInput("Second").answerMsg(ui::vbOK, "Data exported");
    ASSERT_TRUE(saveTableAs(smallTable(), dlg));
    // The first save named its table after the file, Results.mdb, and adding a second table must
    // not remove it.
    EXPECT_TRUE(ImportToArr(path, "Results", &programBoxes).isArray()) << "the first table stays";
    EXPECT_TRUE(ImportToArr(path, "Second", &programBoxes).isArray());
    QStringList names;
    for (const fmt::FieldDef &f : fmt::makeDriver(fmt::Kind::Database)->open(path)->fields("Second"))
        names << f.name;
    EXPECT_EQ(names.join(','), "Agex,EX");

    // The open study database is never written or replaced, whatever the kind asked for.
    const QByteArray before = vorntest::readFileBytes(path);
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "is the open study database: it cannot be replaced");
    // The file being saved to is passed as the study database as well. A single message is
    // scripted: the refusal comes before any question about replacing the file or adding a table.
    EXPECT_FALSE(saveTableAs(smallTable(path), dlg));
    EXPECT_EQ(vorntest::readFileBytes(path), before);

    ui.prompter.answerFile(dir->filePath("t.csv"))
        .answerMsg(ui::vbOK, "is not a kind of file VORN writes: choose a name ending in");
    EXPECT_FALSE(saveTableAs(smallTable(), dlg));
    // The refusal must come before the file is created, or an empty t.csv would be left behind.
    EXPECT_FALSE(QFileInfo::exists(dir->filePath("t.csv")));
}
