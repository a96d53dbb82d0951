// Studies: adding a study (the study tab's Apply), the studies grid's list, moving the current mark, and deleting
// a study that is not current.
#include "StudyTestBed.h"
#include "platform/db/Database.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "study/StudyDeletion.h"
#include "study/StudyIds.h"
#include "study/StudyRecords.h"
#include <gtest/gtest.h>

using namespace vorn;
using studytest::StudyTestBed;
using V = vb::Variant;

namespace {

// Runs the study records code against a database that each test builds for itself, seeded with
// addStudy and, for deletion, with units and their input rows. The flow is the same throughout:
// seed, call one operation, then read the tables back with SQL, because the stored rows decide the
// result and not only the return value. The apply tests also look at the context the windows
// share, which must agree with the row whose Slct is not 0. That mark is the state the operations
// have in common: one row holds it, and a refused or failed operation must leave it where it was.
NewStudyInput newStudy(const QString &id, const QString &years, bool current,
                       const QString &title = QStringLiteral("A title"))
{
    NewStudyInput in;
    in.markCurrent = current;
    in.id = id;
    in.yearText = years;
    in.title = title;
    // Only the parsed list is taken over and the parser's verdict is dropped, so a blank or bad
    // text still reaches applyStudyTab together with its raw yearText.
    in.years = parseStudyYears(years).years;
    return in;
}

} // namespace

TEST(StudyApply, AMarkedStudyGetsOneRowPerYearItsColumnAndTheOnlyCurrentMark)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    // OLD holds the mark beforehand. Finding ST1/1999 as the only marked row later therefore shows
    // two things: OLD lost its mark, and of the three new years just the first got one.
    bed.addStudy(QStringLiteral("OLD"), 1990, true);
    StudySetupEnv env = bed.env();
    StudyReport report;
    const NewStudyResult r = applyStudyTab(env, newStudy(QStringLiteral("ST1"), QStringLiteral("1999,2000,2001"), true),
                                           report);
    EXPECT_EQ(r.outcome, NewStudyOutcome::Added);
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(bed.column(QStringLiteral("SELECT Year FROM _DctBDS WHERE BDSId = 'ST1' ORDER BY Year")),
              (QStringList{"1999", "2000", "2001"}));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || '/' || Year FROM _DctBDS WHERE Slct <> 0")),
              QStringList{"ST1/1999"});
    EXPECT_TRUE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("ST1")));
    EXPECT_EQ(bed.ctx.sBDSId, "ST1");
    // One current year, the row marked current, whichever list or number a window reads it from.
    EXPECT_EQ(bed.ctx.iBDSYear, 1999);
    ASSERT_TRUE(bed.ctx.VctrYrLst.isArray());
    // The array is zero-based, so an upper bound of 0 means one element: the list holds 1999 alone
    // although three years were stored.
    EXPECT_EQ(bed.ctx.VctrYrLst.array().ubound(1), 0);
    EXPECT_EQ(bed.ctx.VctrYrLst.array()(0).toInt(), 1999);
    // One reset goes with the change of current study; the unmarked study in the next test expects
    // none.
    EXPECT_EQ(bed.resets, 1);
    // The new study has no scheme yet: the loader's message and the six items off.
    EXPECT_TRUE(
        report.texts().contains(QStringLiteral(" There are no records defined in Population Aggregate Scheme")));
    EXPECT_EQ(report.menuState(QStringLiteral("mnu_Daly")), 0);
}

TEST(StudyApply, AnUnmarkedStudyLeavesTheCurrentStudyAlone)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("OLD"), 1990, true);
    // Gives the context the year that the database already marks, so the checks below can tell a
    // kept 1990 from one replaced by 1996, the first year of the new study.
    bed.ctx.setCurrentYear(1990);
    StudySetupEnv env = bed.env();
    StudyReport report;
    EXPECT_EQ(applyStudyTab(env, newStudy(QStringLiteral("ST2"), QStringLiteral("1996-1998"), false), report).outcome,
              NewStudyOutcome::Added);
    // The range 1996-1998 expands to three rows. Slct = 0 is part of the condition, so a wrongly
    // marked year would bring the count down to 2.
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'ST2' AND Slct = 0")), 3);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), QStringList{"OLD"});
    // The window now works on the new study, current or not.
    EXPECT_EQ(bed.ctx.sBDSId, "ST2");
    EXPECT_EQ(bed.ctx.iBDSYear, 1990) << "the current year stays the current row's";
    EXPECT_EQ(bed.ctx.VctrYrLst.array()(0).toInt(), 1990);
    EXPECT_EQ(bed.resets, 0);
    EXPECT_TRUE(report.messages.empty());
}

// The cases run one after another on the same bed, so the single set of checks after the loop
// covers them together: one row written by one refusal would show there.
TEST(StudyApply, RefusalsWriteNothing)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("OLD"), 1990, true);
    StudySetupEnv env = bed.env();
    struct Case {
        NewStudyInput in;
        const char *message;
        NewStudyOutcome outcome;
        // Plain is the default, so only the two ids refused as column names have to state
        // Exclamation.
        ui::Severity severity = ui::Severity::Plain;
    };
    NewStudyInput blankId = newStudy(QString(), QStringLiteral("2000"), true);
    NewStudyInput blankYear = newStudy(QStringLiteral("ST3"), QString(), false);
    // A blank title is refused differently depending on the mark: unmarked gives RefusedDefineNew
    // and "Studytitle", marked gives Refused and "Study title". Hence the two inputs that differ
    // only in that flag.
    NewStudyInput blankTitle = newStudy(QStringLiteral("ST3"), QStringLiteral("2000"), false, QString());
    NewStudyInput blankTitleMarked = newStudy(QStringLiteral("ST3"), QStringLiteral("2000"), true, QString());
    // The id "old" is refused against the stored "OLD", so ids are matched without regard to case.
    // The message repeats the id as it was typed.
    const Case cases[] = {
        {blankId, "Study id is blank append record is not possibe", NewStudyOutcome::Refused},
        {blankYear, "Year is blank append record is not possibe'", NewStudyOutcome::RefusedDefineNew},
        {blankTitle, "Studytitle is blank append record is not possibe", NewStudyOutcome::RefusedDefineNew},
        {blankTitleMarked, "Study title is blank append record is not possibe", NewStudyOutcome::Refused},
        {newStudy(QStringLiteral("old"), QStringLiteral("2000"), true), "old is already exist in the data base",
         NewStudyOutcome::Refused},
        // A second year for a stored study: the refusal says how a year is studied.
        {newStudy(QStringLiteral("OLD"), QStringLiteral("1991"), false),
         "define a new study with every year it needs (for example 2020-2022, or 2020,2022)", NewStudyOutcome::Refused},
        {newStudy(QStringLiteral("Sqla"), QStringLiteral("2000"), true), "already the name of a column",
         NewStudyOutcome::Refused, ui::Severity::Exclamation},
        {newStudy(QStringLiteral("Year"), QStringLiteral("2000"), false), "reserved word", NewStudyOutcome::Refused,
         ui::Severity::Exclamation},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        StudyReport report;
        const NewStudyResult r = applyStudyTab(env, c.in, report);
        EXPECT_EQ(r.outcome, c.outcome);
        // Must be an ASSERT: the lines below read notices[0], which does not exist if the list is
        // empty.
        ASSERT_EQ(r.notices.size(), 1u);
        EXPECT_TRUE(r.notices[0].text.contains(QString::fromLatin1(c.message))) << r.notices[0].text.toStdString();
        EXPECT_EQ(r.notices[0].severity, c.severity);
        EXPECT_TRUE(r.notices[0].title.isEmpty());
    }
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS")), 1);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), QStringList{"OLD"});
    EXPECT_FALSE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("ST3")));
    // Even an accepted study that is not marked becomes the context's study, so an empty id here
    // shows that no refusal got that far.
    EXPECT_TRUE(bed.ctx.sBDSId.isEmpty());
}

TEST(StudyApply, AFailedWriteKeepsTheCurrentStudyAndAddsNoColumn)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("OLD"), 1990, true);
    StudySetupEnv env = bed.env();
    StudyReport report;
    // A title longer than the 75 characters of BDSTi fails after the marks were cleared.
    try {
        applyStudyTab(env, newStudy(QStringLiteral("ST4"), QStringLiteral("2000"), true, QString(80, u'x')), report);
        // Reached only if the call returns normally; without this line a missing error would go
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), vb::err::FieldTooSmall);
    }
    // The marks were already cleared when the title failed, so OLD can be marked here only if that
    // clearing was undone along with the insert. Both steps have to stay in one unit of work.
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), QStringList{"OLD"});
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'ST4'")), 0);
    // A leftover column would also block a second try with the same id, since an id that already
    // names a column is refused.
    EXPECT_FALSE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("ST4")));
    EXPECT_TRUE(bed.ctx.sBDSId.isEmpty());
}

TEST(StudyList, TheCurrentRowComesLastAndTheCurrentStudysOtherYearsAreLeftOut)
{
    // The rows go in unsorted, with A current in 2000 and also stored for 2001. Of the five rows
    // four come out: B and C sorted by id and year, A/2001 dropped, and A/2000 moved to the end.
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("B"), 2000, false);
    bed.addStudy(QStringLiteral("A"), 2000, true);
    bed.addStudy(QStringLiteral("B"), 2001, false);
    bed.addStudy(QStringLiteral("A"), 2001, false);
    bed.addStudy(QStringLiteral("C"), 2000, false);
    const vb::Variant list = studiesGridList(bed.db.dbMain);
    ASSERT_TRUE(list.isArray());
    QStringList rows;
    // ubound gives the last row index, not a count, hence the <=. Column 4 holds the current mark,
    // which CStr turns into "True" or "False".
    for (int r = 0; r <= list.array().ubound(1); ++r)
        rows << vb::CStr(list.array()(r, 0)) + QLatin1Char('/') + vb::CStr(list.array()(r, 1)) + QLatin1Char('/')
                    + vb::CStr(list.array()(r, 4));
    EXPECT_EQ(rows, (QStringList{"B/2000/False", "B/2001/False", "C/2000/False", "A/2000/True"}));
    // The lower-case id finds A, and the result includes 2001, the year the grid list leaves out.
    EXPECT_EQ(studyYears(bed.db.dbMain, QStringLiteral("a")), (QList<int>{2000, 2001}));
}

TEST(TableRows, AClosedDatabaseAMissingOrUnsafeNameAndAnEmptyTableHaveNoRows)
{
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("A"), 2000, true);
    const struct {
        const char *table;
        bool rows;
    } cases[] = {{"_DctBDS", true},
                 {"_dctbds", true},
                 {"_DctBDM", false},
                 {"NoSuchTable", false},
                 {"_DctBDS; DELETE FROM _DctBDS", false}};
    for (const auto &c : cases)
        EXPECT_EQ(tableHasRows(bed.db.dbMain, QString::fromLatin1(c.table)), c.rows) << c.table;
    // The last name in the table carries a second statement; the row still being there shows that
    // it was not run.
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS")), 1);
    // Closing comes last because the count above still needs the open database.
    bed.db.dbMain.close();
    EXPECT_FALSE(tableHasRows(bed.db.dbMain, QStringLiteral("_DctBDS")));
}

TEST(StudyCurrent, TheMarkMovesAsAWholeOrNotAtAll)
{
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("A"), 2000, true);
    bed.addStudy(QStringLiteral("B"), 2001, false);
    bed.addStudy(QStringLiteral("B"), 2002, false);
    // The query below returns each marked row, so it would also show a mark left behind on A/2000
    // or one set on B/2001, the other year of the same study.
    EXPECT_TRUE(makeStudyCurrent(bed.db.dbMain, QStringLiteral("b"), 2002));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year FROM _DctBDS WHERE Slct <> 0")), QStringList{"B2002"});
    // A row that does not exist takes nothing away.
    EXPECT_FALSE(makeStudyCurrent(bed.db.dbMain, QStringLiteral("B"), 1999));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year FROM _DctBDS WHERE Slct <> 0")), QStringList{"B2002"});
}

// S1 (2000, 2001; BPUs B1 shared with S2, B2 its own), S2 (2000, current; B1 and B9), S3 (2001; B1).
struct DeletionBed : StudyTestBed {
    DeletionBed()
    {
        addStudy(QStringLiteral("S1"), 2000, false);
        addStudy(QStringLiteral("S1"), 2001, false);
        addStudy(QStringLiteral("S2"), 2000, true);
        addStudy(QStringLiteral("S3"), 2001, false);
        addBpu(QStringLiteral("S1"), QStringLiteral("B1"));
        addBpu(QStringLiteral("S1"), QStringLiteral("B2"), 2);
        addBpu(QStringLiteral("S2"), QStringLiteral("B1"));
        addBpu(QStringLiteral("S2"), QStringLiteral("B9"), 2);
        addBpu(QStringLiteral("S3"), QStringLiteral("B1"));
        // B9 gets inputs for 2001 as well, a year S2 does not have. They must survive the deletion
        // of S1, because B9 is not one of its units.
        for (const char *b : {"B1", "B2", "B9"})
            for (int y : {2000, 2001})
                addInputs(QString::fromLatin1(b), y);
        // Inputs without any DatADW row still belong to the study.
        exec(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B2', 2002, 0, 1, 1)"));
        // This gives S1 a third year, so _DctBDS holds five rows: S1 three times, S2 and S3.
        exec(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S1', 2002, 'Study S1', 0)"));
        for (const char *s : {"S1", "S2"})
            exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, 0, 0, 0)"),
                 {V(QString::fromLatin1(s))});
        exec(QStringLiteral(
            "INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S2', 2000, 'A01', 'M0-4', 0.2)"));
    }
};

TEST(StudyDeletion, TheQuestionNamesTheSharedAndTheOtherUnits)
{
    DeletionBed bed;
    const DeletionSummary s = deletionSummary(bed.db.dbMain, QStringLiteral("S1"));
    // Mapped lists the other studies' entries for units S1 also has, here B1 in S2 and S3;
    // unmapped lists their remaining units. S1's own B2 appears in neither. Each entry ends in two
    // spaces, which the question text keeps.
    EXPECT_EQ(s.mapped, "S2-B1  S3-B1  ");
    EXPECT_EQ(s.unmapped, "S2-B9  ");
    EXPECT_EQ(
        deletionQuestion(QStringLiteral("S1"), s),
        "The BDSID- S1 you have selected have the following details\r Following BPUS are mapped - S2-B1  S3-B1  "
        "\r Following BPUS are not mapped - S2-B9  \r Do You want to proceed further with the data for the mapped "
        "been deleted? ");
}

TEST(StudyDeletion, OnlyTheStudysOwnDataGoesAndEveryOtherStudyKeepsAllOfIts)
{
    ui::GTestServices svc;
    DeletionBed bed;
    svc.prompter.answerMsg(ui::vbYes, QStringLiteral("The BDSID- S1"));
    ui::PrompterQuestions questions(svc.prompter);
    // The year passed is 2000, yet S1's rows for 2001 and 2002 must go too: the deletion covers
    // the whole study.
    EXPECT_TRUE(DeleteStudy(bed.db.dbMain, QStringLiteral("S1"), 2000, questions));
    EXPECT_EQ(svc.prompter.last()->buttons, ui::vbYesNo);

    // Every year of the study's own unit goes, whatever table holds it.
    EXPECT_EQ(bed.inputRows(QStringLiteral("B2"), 2000), 0);
    EXPECT_EQ(bed.inputRows(QStringLiteral("B2"), 2001), 0);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM DatPOP WHERE BPUID = 'B2'")), 0);
    // The shared unit keeps the years other studies have (S2 in 2000, S3 in 2001).
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2000), 5);
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2001), 5);
    EXPECT_EQ(bed.inputRows(QStringLiteral("B9"), 2000), 5);
    // No study has B9 in 2001, but the rows stay: a unit's inputs are at risk only if the deleted
    // study has that unit.
    EXPECT_EQ(bed.inputRows(QStringLiteral("B9"), 2001), 5);

    for (const char *table : {"_DctBDS", "_DctBPU", "_DfnAgeGrps"})
        EXPECT_EQ(
            bed.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BDSId = 'S1'").arg(QString::fromLatin1(table))), 0);
    EXPECT_FALSE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("S1")));
    EXPECT_TRUE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("S2")));
    EXPECT_TRUE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("S3")));
    // Sqla is a column of the dictionary itself, so only the column named after the study may be
    // dropped.
    EXPECT_TRUE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("Sqla")));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year FROM _DctBDS ORDER BY BDSId")),
              (QStringList{"S22000", "S32001"}));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), QStringList{"S2"});
    // Of the five unit rows S1 had two, which leaves S2-B1, S2-B9 and S3-B1.
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBPU")), 3);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnAgeGrps WHERE BDSId = 'S2'")), 1);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM DatDwt")), 1);
}

TEST(StudyDeletion, NoLeavesEverythingAndAStudyWithoutColumnStillGoes)
{
    ui::GTestServices svc;
    DeletionBed bed;
    svc.prompter.answerMsg(ui::vbNo, QStringLiteral("The BDSID- S1"));
    ui::PrompterQuestions questions(svc.prompter);
    EXPECT_FALSE(DeleteStudy(bed.db.dbMain, QStringLiteral("S1"), 2000, questions));
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS")), 5);
    EXPECT_EQ(bed.inputRows(QStringLiteral("B2"), 2000), 5);

    // With the column removed beforehand, deleteStudyData has none to drop for S3 and must still
    // remove the study's rows. It is called directly, so no question is asked.
    bed.db.dbMain.dropColumn(QStringLiteral("_DctBDM"), QStringLiteral("S3"));
    deleteStudyData(bed.db.dbMain, QStringLiteral("S3"));
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'S3'")), 0);
    // S1 still has B1 in 2001.
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2001), 5);
}
