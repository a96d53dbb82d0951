// The dictionary's headless rules: Update Memory, Append, the cascading delete, the sequela map and the outlines.
#include "DictionaryFixture.h"
#include "dictionary/DictionaryCascade.h"
#include "dictionary/DictionaryEdits.h"
#include "dictionary/Outline.h"
#include "dictionary/SequelaMap.h"
#include "ScriptedPrompter.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::dict;
using dicttest::DictDb;

namespace {

CauseDictionary loaded(DictDb &d)
{
    CauseDictionary dict;
    loadDictionary(d.db, dict);
    return dict;
}

} // namespace

TEST(UpdateMemory, BadRowsAreRefusedByRowAndChangeNothing)
{
    DictDb d;
    d.fill();
    const std::string longText(300, 'x');
    // row counts from 1, as in the message's prefix. For subgroups and clusters the parent comes
    // as a separate argument; a cause row names its own cluster in the third cell.
    struct Case {
        Level level;
        std::vector<GridRow> rows;
        QString parent;
        int row;
        const char *says;
    } cases[] = {
        {Level::Subgroup, {{"A3", "New", ""}, {"A33", "Long code", ""}}, "A", 2, "SubGroup Code can have at most 2"},
        {Level::Cause, {{"A01011", "Too long", "A101"}}, "", 1, "CoBCd can have at most 5 characters"},
        {Level::Cluster, {{"A10", "Three", ""}}, "A1", 1, "Cluster Code should be 4 characters"},
        {Level::Cluster, {{"A103", "", ""}}, "A1", 1, "description of A103 cannot be empty"},
        {Level::Subgroup, {{"A3", "One", ""}, {"a3", "Twice", ""}}, "A", 2, "entered twice"},
        {Level::Subgroup, {{"C1", "Orphan", ""}}, "C", 1, "has no Group \"C\""},
        {Level::Cluster, {{"B101", "Moved", ""}}, "A1", 1, "already used under SubGroup B1"},
        {Level::Cause, {{"A0109", "Orphan cause", "Z999"}}, "", 1, "has no Cluster"},
        {Level::Subgroup, {{"A3", QString::fromStdString(longText), ""}}, "A", 1, "longer than 255"},
    };
    // Each case starts from a fresh load, so an earlier one cannot change its outcome. Where a
    // good row precedes the bad one, as A3 before A33, the comparison with the copy shows that the
    // good row was not taken either.
    for (const Case &c : cases) {
        CauseDictionary dict = loaded(d);
        const CauseDictionary before = dict;
        const EditOutcome o = updateMemory(dict, c.level, c.rows, c.parent);
        EXPECT_FALSE(o.ok) << c.says;
        EXPECT_EQ(o.row, c.row) << c.says;
        EXPECT_TRUE(o.message.contains(QString::fromLatin1(c.says))) << o.message.toStdString();
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("Row %1: ").arg(c.row))) << o.message.toStdString();
        EXPECT_EQ(dict.ArrSGrps, before.ArrSGrps);
        EXPECT_EQ(dict.ArrClstrs, before.ArrClstrs);
        EXPECT_EQ(dict.ArrCob, before.ArrCob);
        EXPECT_FALSE(dict.bMemChanged);
    }
}

TEST(UpdateMemory, CodesShorterThanTheirFieldAreTakenAndAppendedOnlyClustersNeedFour)
{
    // A study whose causes have short codes: the stored A01 must not stop the cluster's other rows.
    DictDb d;
    d.fill();
    d.exec("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A01', 'Short coded', 'A101', 0)");
    CauseDictionary dict = loaded(d);
    ASSERT_TRUE(updateMemory(dict, Level::Subgroup, {{"C", "One-letter subgroup", ""}}, "A").ok);
    const EditOutcome causes = updateMemory(
        dict, Level::Cause,
        {{"A0101", "Tuberculosis", "A101"}, {"A01", "Short coded", "A101"}, {"A9", "New short", "A101"}});
    ASSERT_TRUE(causes.ok) << causes.message.toStdString();
    ASSERT_TRUE(appendDictionary(d.db, dict).ok);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _DctBDM WHERE CobCd = 'A9' AND ClstrCd = 'A101'"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _DctBDMSGrps WHERE SGrpCd = 'C' AND GrpCd = 'A'"), 1);
}

TEST(UpdateMemory, BlankRowsAreSkippedAndEditedDescriptionsOfKnownRowsAreKept)
{
    DictDb d;
    d.fill();
    CauseDictionary dict = loaded(d);
    // A trailing blank row, a changed description of A1, and a new code whose description is its own.
    const EditOutcome o = updateMemory(dict, Level::Subgroup,
                                       {{"A1", "Infectious diseases", ""}, {"A3", "Nutritional", ""}, {"", "", ""}},
                                       "A");
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // A1 counts for its new description and A3 as a new row; the blank row counts for nothing.
    EXPECT_EQ(o.changed, 2);
    EXPECT_TRUE(dict.bMemChanged);
    EXPECT_EQ(findRow(dict.ArrSGrps, "A1")->desc, "Infectious diseases");
    // The grid row left its parent cell blank; the parent A comes from the last argument.
    EXPECT_EQ(*findRow(dict.ArrSGrps, "A3"), (DictRow{"A3", "Nutritional", "A"}));
    // A1, A2 and the new A3: the grid did not list A2, and that must not remove it from memory.
    EXPECT_EQ(FnChildRows(dict.ArrSGrps, "A").size(), 3u);

    // The cluster grid with its trailing blank row goes in as well.
    EXPECT_TRUE(updateMemory(dict, Level::Cluster, {{"A301", "Deficiencies", ""}, {"", "", ""}}, "A3").ok);
    // Nothing changed: the flag stays as it was.
    CauseDictionary fresh = loaded(d);
    EXPECT_TRUE(updateMemory(fresh, Level::Cluster, {{"A101", "Respiratory", ""}, {"", "", ""}}, "A1").ok);
    EXPECT_FALSE(fresh.bMemChanged);
}

TEST(Append, WritesEveryLevelInMemoryInOneTransactionAndReloads)
{
    DictDb d;
    CauseDictionary dict;
    loadDictionary(d.db, dict);
    // The levels go in from the top down, because a row whose parent is not known yet is refused.
    // Each parent here exists in memory only, since nothing is written before the append.
    ASSERT_TRUE(updateMemory(dict, Level::Group, {{"X", "Injuries", ""}}).ok);
    ASSERT_TRUE(updateMemory(dict, Level::Subgroup, {{"X1", "Unintentional", ""}}, "X").ok);
    ASSERT_TRUE(updateMemory(dict, Level::Cluster, {{"X101", "Transport", ""}}, "X1").ok);
    ASSERT_TRUE(updateMemory(dict, Level::Cause, {{"X0101", "Road injuries", "X101"}, {"X0102", "Falls", "X101"}}).ok);
    ASSERT_TRUE(dict.bMemChanged);
    const EditOutcome o = appendDictionary(d.db, dict);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_FALSE(dict.bMemChanged);
    EXPECT_TRUE(dict.ArrCobEdit.empty());
    CauseDictionary again = loaded(d);
    EXPECT_EQ(again.ArrGrps, (DictRows{{"X", "Injuries", ""}}));
    EXPECT_EQ(again.ArrSGrps, (DictRows{{"X1", "Unintentional", "X"}}));
    EXPECT_EQ(again.ArrClstrs, (DictRows{{"X101", "Transport", "X1"}}));
    EXPECT_EQ(again.ArrCob.size(), 2u);

    // A description edited later reaches the database too.
    ASSERT_TRUE(updateMemory(again, Level::Cause, {{"X0102", "Falls from height", "X101"}}).ok);
    // X0102 is already in the table, so the append has to update its row and not just insert new
    // codes.
    ASSERT_TRUE(appendDictionary(d.db, again).ok);
    EXPECT_EQ(findRow(loaded(d).ArrCob, "X0102")->desc, "Falls from height");
}

TEST(Append, AParentMissingEverywhereStopsItBeforeAnyWrite)
{
    DictDb d;
    d.fill();
    CauseDictionary dict = loaded(d);
    // Group C is a valid pending row at the top level. Were parents checked only as each level is
    // written, C could already be in the table by the time Q1 fails.
    ASSERT_TRUE(updateMemory(dict, Level::Group,
                             {{"A", "Communicable", ""}, {"B", "Noncommunicable", ""}, {"C", "New", ""}})
                    .ok);
    dict.ArrSGrps.push_back({"Q1", "Lost parent", "Q"}); // memory edited by hand: no group Q anywhere
    const auto before = d.dump();
    const EditOutcome o = appendDictionary(d.db, dict);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains("has no Group \"Q\"")) << o.message.toStdString();
    EXPECT_EQ(d.dump(), before);
    // The edits are still only in memory, so the flag has to stay set after a refused append.
    EXPECT_TRUE(dict.bMemChanged);
}

TEST(Cascade, DeletingAClusterTakesExactlyItsSubtreeMapAndDataRows)
{
    DictDb d;
    d.fill();
    auto before = d.dump();
    ui::ScriptedPrompter prompter;
    ui::PrompterQuestions asked(prompter); // answered as the window's boxes answer
    // Answers are queued before the call in the order of the questions: first the number of causes
    // under the cluster, then the summary of rows per table. The first text repeats the code as
    // passed, lower case and trailing blank included, although it finds A101.
    prompter.answerMsg(ui::vbOK, "There are 2 CobCds mapped to this Cluster Code(a101 )");
    prompter.answerMsg(ui::vbYes, "DatADW: 2 rows");
    ASSERT_TRUE(DelBDMCascade(d.db, "a101 ", Level::Cluster, asked).deleted);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[1].title, "Vorn : warning message");
    EXPECT_TRUE(prompter.boxes()[1].text.contains("_MapBDMSqla: 2 rows")) << prompter.boxes()[1].text.toStdString();
    EXPECT_TRUE(prompter.boxes()[1].text.contains("RsltYLL: 2 rows"));

    auto after = d.dump();
    // What is gone: the cluster, its two causes and every row naming them; all else is byte-identical.
    auto drop = [&](const QString &table, const QStringList &needles) {
        // Keeps the rows of the earlier dump in which no whole cell equals a needle. Comparing
        // cells and not substrings prevents a code from hitting a longer one that contains it.
        QStringList kept;
        for (const QString &row : before[table]) {
            bool hit = false;
            for (const QString &n : needles)
                hit = hit || row.split('|').contains(n);
            if (!hit)
                kept << row;
        }
        before[table] = kept;
    };
    drop("_DctBDMClstr", {"A101"});
    for (const char *t : {"_DctBDM", "DatADW", "DatCSM", "RsltYLL", "DatDwt", "_MapBDMSqla"})
        drop(t, {"A0101", "A0102"});
    EXPECT_EQ(after, before);
    EXPECT_EQ(after["_DctBDMClstr"].size(), 3u);
    EXPECT_EQ(after["DatADW"].size(), 2u);
}

TEST(Cascade, DecliningEitherQuestionOrAnUnknownCodeDeletesNothing)
{
    DictDb d;
    d.fill();
    const auto before = d.dump();
    ui::ScriptedPrompter prompter;
    ui::PrompterQuestions asked(prompter);
    // Cancel on the first question must end the call, so only one answer is queued; the next pair
    // gets past the first question and declines the summary.
    prompter.answerMsg(ui::vbCancel);
    EXPECT_FALSE(DelBDMCascade(d.db, "A101", Level::Cluster, asked).deleted);
    prompter.answerMsg(ui::vbOK).answerMsg(ui::vbNo);
    EXPECT_FALSE(DelBDMCascade(d.db, "A101", Level::Cluster, asked).deleted);
    EXPECT_FALSE(DelBDMCascade(d.db, "Z9", Level::Subgroup, asked).deleted);
    EXPECT_EQ(d.dump(), before);

    // A group: one warning, one summary naming every level below it.
    prompter.answerMsg(ui::vbYes, "TOP LEVEL").answerMsg(ui::vbYes, "_DctBDMClstr: 3 rows");
    ASSERT_TRUE(DelBDMCascade(d.db, "A", Level::Group, asked).deleted);
    // Group A holds A0101, A0102, A0201 and A0301, so of five causes only B0101 stays, of three
    // subgroups only B1, and of four DatCSM rows one. The DatPOP row names no cause and therefore
    // survives.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _DctBDM"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _DctBDMSGrps"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM DatCSM"), 1);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM DatPOP"), 1);
}

TEST(Sequelae, SavingChecksEveryRowFirstAndTheFlagsFollowTheMap)
{
    DictDb d;
    d.fill();
    // The fixture stores a set flag as -1, hence the test for non-zero and not for 1.
    auto flag = [&](const char *cob) {
        return d.count("SELECT Sqla FROM _DctBDM WHERE CobCd = ?", {vb::Variant(cob)}) != 0;
    };
    const auto before = d.dump();
    // The first row is valid and the second has 8 characters; the unchanged dump shows that the
    // valid one was not written ahead of the check.
    EditOutcome o = SaveSqlaDct(d.db, {{"S03", "Cough", ""}, {"S0400001", "Too long", ""}});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Row 2: The Sequela cd should be less than or equal to 7");
    EXPECT_EQ(d.dump(), before) << "nothing written";
    o = SaveSqlaDct(d.db, {{"S01", "Pulmonary TB", ""}, {"S0300001", "Seven", ""}, {"", "", ""}});
    EXPECT_FALSE(o.ok) << "8 characters";
    // S030001 has exactly 7 characters, the longest allowed. S02 is absent from this grid, yet its
    // two map rows are still found further down, so saving a list does not unmap what it leaves
    // out.
    o = SaveSqlaDct(d.db, {{"S01", "Pulmonary TB", ""}, {"S030001", "Cough", ""}, {"", "", ""}});
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _DctBDMSqla WHERE Sequela = 'Pulmonary TB'"), 1);

    // S09 was never saved, and a sequela has to be stored before it can be mapped.
    EXPECT_EQ(mapSequela(d.db, "S09", "A0201"), MapResult::UnsavedSequela);
    EXPECT_EQ(mapSequela(d.db, "S030001", "A0201"), MapResult::Mapped);
    EXPECT_TRUE(flag("A0201"));
    EXPECT_EQ(mapSequela(d.db, "S030001", "A0201"), MapResult::AlreadyMapped);
    EXPECT_EQ(DisplaySlctSqlaMap(d.db, "S02").size(), 2u);
    unmapSequela(d.db, "S030001", "A0201");
    EXPECT_FALSE(flag("A0201"));
    // A0102 now has S01 beside the fixture's S02. Removing one must leave the flag set, since it
    // stands for at least one mapping.
    ASSERT_EQ(mapSequela(d.db, "S01", "A0102"), MapResult::Mapped);
    unmapSequela(d.db, "S01", "A0102");
    EXPECT_TRUE(flag("A0102")) << "still mapped to S02";
    // S02 is by now the only sequela of both A0102 and B0101, so deleting it clears both flags,
    // while A0101 keeps S01.
    deleteSequela(d.db, "S02");
    EXPECT_FALSE(flag("A0102"));
    EXPECT_FALSE(flag("B0101"));
    EXPECT_TRUE(flag("A0101"));
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM _MapBDMSqla WHERE SqlaCd = 'S02'"), 0);
}

TEST(Outline, TreesFollowParentsEvenWithDuplicateNamesAndTheStudyColumn)
{
    DictDb d;
    d.fill();
    // A0102 leaves S1 but stays in the table, so the two outlines differ by this one cause under
    // A101.
    d.exec("UPDATE _DctBDM SET S1 = 0 WHERE CobCd = 'A0102'");
    const OutlineNode all = buildCauseOutline(d.db, "S2"); // no such column: every cause
    const OutlineNode s1 = buildCauseOutline(d.db, "S1");
    ASSERT_EQ(all.children.size(), 2u);
    const OutlineNode &a1 = all.children[0].children[0];
    EXPECT_EQ(all.children[0].text, "Communicable;(A)");
    ASSERT_EQ(a1.children.size(), 2u) << "two clusters named alike both under A1";
    EXPECT_EQ(a1.children[0].text, "Respiratory;(A101)");
    EXPECT_EQ(a1.children[1].text, "Respiratory;(A102)");
    EXPECT_EQ(a1.children[0].children.size(), 2u);
    EXPECT_EQ(a1.children[1].children[0].text, "Influenza;(A0201)");
    EXPECT_EQ(s1.children[0].children[0].children[0].children.size(), 1u);
    // One root, two groups, three subgroups, four clusters and five causes make 15 nodes.
    EXPECT_EQ(all.count(), 1 + 2 + 3 + 4 + 5);
    EXPECT_EQ(buildCauseOutline(d.db, "S1\"; DROP TABLE _DctBDM; --").count(), all.count()) << "not a column name";

    d.exec("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) VALUES ('S1', 'P2', 'Country')");
    // A2 goes in before A1 and North sorts before South, yet South (A1) is expected first:
    // siblings follow their codes, not insertion or names.
    d.exec(
        "INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES ('S1', 'A2', 'North', 'P2'), ('S1', 'A1', 'South', 'P2')");
    // Both towns share a name, so only the parent code can place them. B3 belongs to another study
    // but points to A1; without the filter on BDSId, A1 would have two children instead of one.
    d.exec(
        "INSERT INTO _DctBPU (BDSId, BPUID, BPUName, PAG1Id) VALUES ('S1', 'B1', 'Town', 'A1'), ('S1', 'B2', 'Town', 'A2'), "
        "('S2', 'B3', 'Other', 'A1')");
    const OutlineNode pop = buildPopulationOutline(d.db, "S1");
    ASSERT_EQ(pop.children.size(), 1u);
    ASSERT_EQ(pop.children[0].children.size(), 2u);
    EXPECT_EQ(pop.children[0].children[0].text, "South;(A1)");
    EXPECT_EQ(pop.children[0].children[0].children.size(), 1u);
    EXPECT_EQ(pop.children[0].children[1].children[0].text, "Town;(B2)");

    const auto lines = causePrintLines(d.db, "Cause of Burden");
    ASSERT_EQ(lines.size(), size_t(all.count()));
    EXPECT_EQ(lines[1].text, "Communicable(A)");
    EXPECT_TRUE(lines[1].bold);
    EXPECT_FALSE(lines[2].bold);
    EXPECT_EQ(lines[4].indent, 1700);
}

// The pickers' descriptions come from the lookups by code: the first row holding the code, empty for none.
TEST(Lookups, DescriptionsByCodeTakeTheFirstRowAndTheClusterLookupReadsTheTable)
{
    DictDb d;
    d.fill();
    CauseDictionary dict = loaded(d);
    // The second row with code A goes to the end, so the lookup must stop at the first one to
    // return Communicable.
    dict.ArrGrps.push_back({QStringLiteral("A"), QStringLiteral("Second A"), QString()});
    // Codes must match whole: A finds no subgroup although A1 and A2 begin with it. Getclstrcode
    // returns a description from memory, so an empty dictionary gives an empty string. Getccobcode
    // asks the database for the first cause of a cluster, A0101 of the two under A101; quotes in
    // its argument are part of the code sought and match nothing.
    const struct {
        QString got, want;
    } cases[] = {
        {GetGrpStr(dict, "A"), "Communicable"}, {GetGrpStr(dict, "Z"), ""},
        {GetSubGrpStr(dict, "A2"), "Maternal"}, {GetSubGrpStr(dict, "A"), ""},
        {Getclstrcode(dict, "B101"), "Heart"},  {Getclstrcode(CauseDictionary{}, "B101"), ""},
        {Getccobcode(d.db, "A101"), "A0101"},   {Getccobcode(d.db, "A102"), "A0201"},
        {Getccobcode(d.db, "X999"), ""},        {Getccobcode(d.db, "A101' OR '1'='1"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want);
}
