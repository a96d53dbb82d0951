/*
 * Exercises recordsets against a real database: moving, reading, editing, adding, deleting and
 * filtering, with the error number expected for each misuse. Writes follow one path: edit() or
 * addNew() opens a buffer, setValue() converts into it, and update() stores it or cancelUpdate()
 * drops it. Results are mostly checked through a second recordset or a count, so that a change
 * held only in memory would not pass. The later tests repeat the edits on tables without row ids,
 * where a row has to be found by its primary key.
 */
#include "DbFixture.h"
#include "QtPrint.h"

using namespace dbtest;

namespace {

// Starts every test with one group, one subgroup and three rows of _DctBDM, whose Disease is "d"
// plus the code, as in "dA01".
class RecordsetTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Parents go in before children: the group '1', then the subgroup '11' that names it, then
        // the rows that name '11'. The relations are enforced, so another order would be refused.
        db.execute("INSERT INTO _DctBDMGrps VALUES ('1', 'Communicable')");
        db.execute("INSERT INTO _DctBDMSGrps VALUES ('11', 'Infections', '1')");
        // inserted out of code order: a table recordset keeps the table's own order
        for (const char *code : {"A03", "A01", "A02"})
            db.execute("INSERT INTO _DctBDM (CobCd, Disease, SGrpCd) VALUES (?, ?, '11')", {code, QString("d") + code});
    }

    // Reads from the first row whatever the current position, and leaves the recordset at its end.
    // The early return is needed because moveFirst() raises NoCurrentRecord on an empty set.
    QStringList codes(Recordset &rs)
    {
        QStringList out;
        if (rs.recordCount() == 0)
            return out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value("CobCd").toString();
        return out;
    }
};

} // namespace

TEST_F(RecordsetTest, NavigationLikeDao)
{
    auto empty = db.openRecordset("SELECT * FROM _DctBDM WHERE CobCd = 'none'");
    // An empty set is at both ends at once, which is how a caller tells it from a set that has
    // merely been walked to one end.
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.value(0); }), err::NoCurrentRecord);
    EXPECT_EQ(empty.fieldCount(), 4); // the fields are known without rows

    auto rs = db.openRecordset("_DctBDM");
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.value("CobCd").toString(), "A03");
    rs.moveLast();
    EXPECT_EQ(rs.value("cobcd").toString(), "A02");
    // Stepping off the last row is allowed and sets eof; only a further step is an error. A loop
    // that tests eof() before each moveNext() therefore never raises.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.value(0); }), err::NoCurrentRecord);
    // From past the end, one step back lands on the last row, not on the one before it.
    rs.movePrevious();
    EXPECT_EQ(rs.value(0).toString(), "A02");
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), err::NoCurrentRecord);
    EXPECT_EQ(codes(rs), QStringList({"A03", "A01", "A02"}));
}

TEST_F(RecordsetTest, FieldsByNameWithoutCaseAndByPosition)
{
    auto rs = db.openRecordset("SELECT CobCd, Disease AS Name FROM _DctBDM ORDER BY CobCd");
    EXPECT_EQ(rs.fieldNames(), QStringList({"CobCd", "Name"}));
    EXPECT_EQ(rs.fieldIndex("NAME"), 1);
    // Once a column has an alias, its source name no longer finds it.
    EXPECT_EQ(rs.fieldIndex("Disease"), -1);
    EXPECT_EQ(rs.fieldName(0), "CobCd");
    EXPECT_EQ(rs.fieldType(0), FieldType::Text);
    EXPECT_EQ(rs.value("name").toString(), "dA01");
    EXPECT_EQ(rs.value(1).toString(), "dA01");
    EXPECT_EQ(errorOf([&] { rs.value("Nope"); }), err::ItemNotFound);
    // With two fields the valid positions are 0 and 1; a bad position gives the same error as an
    // unknown name.
    EXPECT_EQ(errorOf([&] { rs.value(2); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.value(-1); }), err::ItemNotFound);
}

TEST_F(RecordsetTest, EditUpdatesTheCurrentRowOnly)
{
    // The parameter leaves A02 and A03 in the set, with A01 outside it as a witness that the
    // update touches no other row.
    auto rs = db.openRecordset("SELECT * FROM _DctBDM WHERE CobCd >= ? ORDER BY CobCd", {"A02"});
    ASSERT_TRUE(rs.updatable());
    EXPECT_EQ(rs.tableName(), "_DctBDM");
    EXPECT_EQ(errorOf([&] { rs.setValue("Disease", "x"); }), err::UpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::UpdateWithoutEdit);
    rs.edit();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Edit);
    rs.setValue("Disease", "Malaria");
    rs.setValue("Sqla", -1);
    EXPECT_EQ(rs.value("Disease").toString(), "Malaria"); // the edit buffer
    rs.update();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
    // The -1 assigned above comes back as a Boolean True, not as a number.
    EXPECT_TRUE(rs.value("Sqla").sameAs(vb::Variant(true)));
    // cancelled and dropped edits change nothing
    rs.moveNext();
    rs.edit();
    rs.setValue("Disease", "lost");
    rs.cancelUpdate();
    EXPECT_EQ(rs.value("Disease").toString(), "dA03");
    rs.edit();
    rs.setValue("Disease", "lost too");
    // Moving with an edit open discards it silently: no error, and the buffer is gone. Code that
    // wants to keep the values must call update() first.
    rs.moveFirst();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);

    // Read through a new recordset, so the rows come from the database and not from what rs holds.
    auto check = db.openRecordset("SELECT CobCd, Disease, Sqla FROM _DctBDM ORDER BY CobCd");
    QStringList seen;
    for (; !check.eof(); check.moveNext())
        seen << check.value(0).toString() + ":" + check.value(1).toString() + ":" + check.value(2).toString();
    EXPECT_EQ(seen, QStringList({"A01:dA01:False", "A02:Malaria:True", "A03:dA03:False"}));
}

TEST_F(RecordsetTest, FailedUpdateKeepsTheEditSoItCanBeMendedOrCancelled)
{
    auto rs = db.openRecordset("_DctBDM");
    rs.edit();
    // Assigning a text that is too long succeeds; the length is checked only when update() runs.
    rs.setValue("CobCd", "TOOLONG");
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::FieldTooSmall);
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Edit);
    rs.setValue("CobCd", "a01"); // differs from another key only by case
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::DuplicateKey);
    // B01 is a free key, which clears the previous error and leaves the missing subgroup 99 as the
    // only reason for refusal.
    rs.setValue("CobCd", "B01");
    rs.setValue("SGrpCd", "99");
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::RelatedRecordRequired);
    rs.cancelUpdate();
    EXPECT_EQ(rs.value("CobCd").toString(), "A03");
    EXPECT_EQ(count("_DctBDM WHERE CobCd = 'A03'"), 1);
}

TEST_F(RecordsetTest, AssignmentsConvertToTheFieldType)
{
    auto rs = db.openRecordset("DatPOP");
    rs.addNew();
    rs.setValue("BPUID", "B1");
    rs.setValue("YEAR", "1990");
    rs.setValue("Bai", 4.5); // to the even neighbour, as the old runtime rounded
    rs.setValue("M", vb::Variant(int16_t(12)));
    // Conversion happens on assignment, so the buffer already holds the field's type before
    // update(): the text "1990" reads back as a 16-bit number.
    EXPECT_TRUE(rs.value("YEAR").sameAs(vb::Variant(int16_t(1990))));
    EXPECT_TRUE(rs.value("Bai").sameAs(vb::Variant(int16_t(4))));
    EXPECT_TRUE(rs.value("M").sameAs(vb::Variant(12)));
    EXPECT_EQ(errorOf([&] { rs.setValue("YEAR", "abc"); }), err::ConversionError);
    // 40000 is beyond the 16-bit maximum of 32767. Bai is narrower still: 256 overflows it,
    // although its value is handed out as a 16-bit number.
    EXPECT_EQ(errorOf([&] { rs.setValue("YEAR", 40000); }), err::NumericOverflow);
    EXPECT_EQ(errorOf([&] { rs.setValue("Bai", 256); }), err::NumericOverflow);
    // The refused assignments left the buffer as it was, so this update goes through and stores 4
    // in Bai.
    rs.update();
    auto back = db.openRecordset("DatPOP");
    EXPECT_TRUE(back.value("Bai").sameAs(vb::Variant(int16_t(4))));

    auto bdm = db.openRecordset("_DctBDM");
    bdm.edit();
    bdm.setValue("Sqla", vb::Variant::null()); // a Boolean is never Null: False
    EXPECT_TRUE(bdm.value("Sqla").sameAs(vb::Variant(false)));
    bdm.setValue("Sqla", 5);
    EXPECT_TRUE(bdm.value("Sqla").sameAs(vb::Variant(true)));
    bdm.update();
    // Any nonzero number becomes True, and True is stored as -1, which is what SQL conditions have
    // to compare with.
    EXPECT_EQ(count("_DctBDM WHERE Sqla = -1"), 1);
}

TEST_F(RecordsetTest, AddNewTakesDefaultsAndKeepsThePosition)
{
    auto rs = db.openRecordset("SELECT * FROM _DctBDM WHERE Sqla = False ORDER BY CobCd");
    ASSERT_TRUE(rs.updatable());
    rs.moveNext(); // on A02
    rs.addNew();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::AddNew);
    rs.setValue("CobCd", "B01");
    rs.setValue("SGrpCd", "11");
    rs.update();
    // The new row joins the open recordset without a new query, and the current row is still A02.
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.value("CobCd").toString(), "A02");
    rs.moveLast();
    EXPECT_EQ(rs.value("CobCd").toString(), "B01");
    EXPECT_TRUE(rs.value("Sqla").sameAs(vb::Variant(false)));
    EXPECT_TRUE(rs.value("Disease").isNull());

    auto c = db.openRecordset("UserComments");
    EXPECT_TRUE(c.eof());
    c.addNew();
    c.update(); // every field its default
    EXPECT_EQ(c.recordCount(), 1);
    EXPECT_TRUE(c.eof()); // still where it was: past the end of the empty set
    c.moveFirst();
    EXPECT_TRUE(c.value("Rate").sameAs(vb::Variant(0.5)));
}

TEST_F(RecordsetTest, DeleteLeavesNoCurrentRecordUntilTheNextMove)
{
    auto rs = db.openRecordset("SELECT * FROM _DctBDM ORDER BY CobCd");
    rs.deleteRecord(); // A01
    EXPECT_EQ(errorOf([&] { rs.value(0); }), err::RecordDeleted);
    EXPECT_EQ(errorOf([&] { rs.edit(); }), err::RecordDeleted);
    // The count drops at once, although the position stays on the deleted row until the next move.
    EXPECT_EQ(rs.recordCount(), 2);
    rs.moveNext();
    EXPECT_EQ(rs.value(0).toString(), "A02");
    rs.moveLast();
    rs.deleteRecord(); // A03
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(count("_DctBDM"), 1);

    // the old idiom: Do While Not rs.EOF: rs.Delete: rs.MoveNext: Loop
    auto loop = db.openRecordset("_DctBDM");
    // One row is left from the deletions above, so the loop should run exactly once.
    int deleted = 0;
    while (!loop.eof()) {
        loop.deleteRecord();
        // Deleting the last remaining row must not set eof by itself. If it did, the moveNext()
        // that follows would raise NoCurrentRecord and break the idiom.
        EXPECT_FALSE(loop.eof());
        loop.moveNext();
        ++deleted;
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(count("_DctBDM"), 0);

    // a parent that still has children is refused, and stays
    auto grp = db.openRecordset("_DctBDMGrps");
    EXPECT_EQ(errorOf([&] { grp.deleteRecord(); }), err::RelatedRecordsExist);
    EXPECT_EQ(grp.value("GrpCd").toString(), "1");
    EXPECT_EQ(count("_DctBDMGrps"), 1);
}

TEST_F(RecordsetTest, QueriesOverSeveralTablesOrComputedRowsAreReadOnly)
{
    // None of these can be written back, for differing reasons: joined tables, merged or computed
    // rows, a union, a subquery as source. A single computed column is enough, even beside a plain
    // one such as CobCd.
    const char *readOnly[] = {
        "SELECT b.CobCd, s.Subgroup FROM _DctBDM b INNER JOIN _DctBDMSGrps s ON b.SGrpCd = s.SGrpCd",
        "SELECT b.CobCd FROM _DctBDM b, _DctBDMSGrps s",
        "SELECT DISTINCT SGrpCd FROM _DctBDM",
        "SELECT SGrpCd FROM _DctBDM GROUP BY SGrpCd",
        "SELECT count(*) FROM _DctBDM",
        "SELECT CobCd, 1 + 1 FROM _DctBDM",
        "SELECT CobCd FROM _DctBDM UNION SELECT SGrpCd FROM _DctBDMSGrps",
        "SELECT * FROM (SELECT CobCd FROM _DctBDM)",
    };
    for (const char *sql : readOnly) {
        auto rs = db.openRecordset(sql);
        EXPECT_FALSE(rs.updatable()) << sql;
        // Having rows rules out a missing current record as the cause, so the ReadOnly errors come
        // from the shape of the query.
        EXPECT_GT(rs.recordCount(), 0) << sql;
        EXPECT_EQ(errorOf([&] { rs.edit(); }), err::ReadOnly) << sql;
        EXPECT_EQ(errorOf([&] { rs.addNew(); }), err::ReadOnly) << sql;
    }
    // Aliases for the table and the column do not prevent writing: a value set on Code ends up in
    // CobCd.
    auto aliased = db.openRecordset("SELECT x.CobCd AS Code FROM _DctBDM AS x WHERE x.CobCd = 'A01'");
    EXPECT_TRUE(aliased.updatable());
    aliased.edit();
    aliased.setValue("Code", "A09");
    aliased.update();
    EXPECT_EQ(count("_DctBDM WHERE CobCd = 'A09'"), 1);
}

TEST_F(RecordsetTest, FilteredRecordsetIsASubsetThatCanStillBeWritten)
{
    auto all = db.openRecordset("SELECT CobCd AS Code, Disease FROM _DctBDM ORDER BY CobCd");
    // The condition is written in the recordset's own field names, here the alias Code. LIKE
    // ignores case, so 'D%' matches "dA01" and "dA03", and with A02 excluded two rows remain.
    auto some = all.filtered("Code <> ? AND Disease LIKE 'D%'", {"A02"});
    EXPECT_EQ(some.recordCount(), 2);
    EXPECT_TRUE(some.updatable());
    some.moveLast();
    EXPECT_EQ(some.value("Code").toString(), "A03");
    some.edit();
    some.setValue("Disease", "Typhoid");
    some.update();
    EXPECT_EQ(count("_DctBDM WHERE Disease = 'typhoid'"), 1);
    EXPECT_EQ(all.recordCount(), 3); // the first recordset is not changed by the second
}

TEST_F(RecordsetTest, ClosedDatabaseInvalidatesItsRecordsets)
{
    auto rs = db.openRecordset("_DctBDM");
    db.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(errorOf([&] { rs.value(0); }), err::ObjectInvalid);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), err::ObjectInvalid);
    // A recordset that was never opened gives the same error as one whose database was closed.
    Recordset closed;
    EXPECT_EQ(errorOf([&] { closed.eof(); }), err::ObjectInvalid);
}

namespace {

// A result-shaped table, kept with row ids or without them.
TableDef resultTable(const QString &name, bool withoutRowId)
{
    // The three key columns are required and together make up the primary key; V is the one field
    // that may stay Null.
    TableDef t{name,
               {{"BPUID", FieldType::Text, 5, true},
                {"YEAR", FieldType::Integer, 0, true},
                {"ASG", FieldType::Text, 10, true},
                {"V", FieldType::Double}},
               {{"PrimaryKey", {"BPUID", "YEAR", "ASG"}, true}},
               {}};
    t.withoutRowId = withoutRowId;
    return t;
}

// Sorts by the full key, so tables that keep their rows in different orders can be compared as
// text. Null is spelled out so that it cannot be mistaken for an empty value.
QStringList rowsOf(Database &db, const QString &table)
{
    QStringList out;
    for (auto rs = db.openRecordset("SELECT * FROM " + table + " ORDER BY BPUID, YEAR, ASG"); !rs.eof(); rs.moveNext())
        out << QStringList{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(),
                           rs.value(3).isNull() ? QStringLiteral("Null") : rs.value(3).toString()}
                   .join(u'|');
    return out;
}

} // namespace

// The same edits through table and query recordsets, on a table with row ids and on its twin without: the rows
// they leave are the same, and each edit reaches only its own row, also after an edit that changed the row's key.
TEST_F(RecordsetTest, TablesWithoutRowIdsAreEditedByTheirKeyAsOthersAreByRowId)
{
    QStringList finalRows[2];
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "without row ids" : "with row ids");
        const QString t = keyed ? "ResKey" : "ResRow";
        db.createTable(resultTable(t, keyed));
        // Deliberately out of key order, so that the first row differs: B2 with V = 1 in insertion
        // order, B1 2000 F0 with V = 3 in key order.
        for (const char *row :
             {"('B2', 2000, 'F0', 1)", "('B1', 2001, 'M5', 2)", "('B1', 2000, 'F0', 3)", "('B1', 2000, 'F5', 4)"})
            db.execute("INSERT INTO " + t + " VALUES " + QString::fromLatin1(row));

        // The whole table, in its own order: the order rows were added, or the key's.
        auto whole = db.openRecordset(t);
        ASSERT_TRUE(whole.updatable());
        EXPECT_EQ(whole.fieldNames(), QStringList({"BPUID", "YEAR", "ASG", "V"}));
        EXPECT_EQ(whole.value("V").toDouble(), keyed ? 3.0 : 1.0);
        whole.edit();
        // From here the twins differ: the 10 goes to B2 in ResRow but to B1 2000 F0 in ResKey.
        whole.setValue("V", 10);
        whole.update();
        EXPECT_EQ(whole.value("V").toDouble(), 10.0);

        // A query that selects only part of the key still finds its rows.
        auto q = db.openRecordset("SELECT ASG, V FROM " + t + " WHERE BPUID = ? AND YEAR = 2000 ORDER BY ASG", {"b1"});
        ASSERT_TRUE(q.updatable());
        // The parameter "b1" finds the rows stored as "B1", since the key text compares without
        // case. The two rows are F0 and F5.
        ASSERT_EQ(q.recordCount(), 2);
        q.edit();
        q.setValue("ASG", "F9"); // the key changes: the row is followed to its new key
        q.update();
        EXPECT_EQ(q.value("ASG").toString(), "F9");
        // A second edit of the same row without a move between. If the recordset still looked for
        // the old key F0, the table without row ids would no longer have a match.
        q.edit();
        q.setValue("V", 30);
        q.update();
        EXPECT_EQ(q.value("V").toDouble(), 30.0);
        EXPECT_EQ(errorOf([&] {
                      q.edit();
                      q.setValue("ASG", "f5"); // the other row's key, but for case
                      q.update();
                  }),
                  err::DuplicateKey);
        q.cancelUpdate();

        // A new row takes its default and can be edited and deleted at once.
        q.addNew();
        q.setValue("ASG", "M0");
        EXPECT_EQ(errorOf([&] { q.update(); }), err::RequiredIsNull); // BPUID and YEAR are not in the query
        q.cancelUpdate();
        auto add = db.openRecordset(t);
        add.moveLast();
        add.addNew();
        add.setValue("BPUID", "B3");
        add.setValue("YEAR", "2002");
        add.setValue("ASG", "M0");
        add.update();
        // addNew() kept the earlier position, so a move is needed to reach the new row. It stands
        // last in the open recordset.
        add.moveLast();
        EXPECT_EQ(add.value("BPUID").toString(), "B3");
        EXPECT_TRUE(add.value("V").isNull());
        add.edit();
        add.setValue("V", 5);
        add.update();
        EXPECT_EQ(rowsOf(db, t).filter("B3").value(0), "B3|2002|M0|5");
        add.deleteRecord();
        EXPECT_TRUE(rowsOf(db, t).filter("B3").isEmpty());

        // Filtered, then a row deleted behind the recordset's back.
        auto some = q.filtered("V > ?", {20});
        // q now holds F9 with V = 30 and F5 with V = 4, so only F9 is above 20.
        ASSERT_EQ(some.recordCount(), 1);
        ASSERT_TRUE(some.updatable());
        some.edit();
        some.setValue("V", 31);
        some.update();
        db.execute("DELETE FROM " + t + " WHERE ASG = 'F5'");
        // q still lists F5 after the direct DELETE. edit() and setValue() work on the buffer and
        // succeed; update() is where the missing row is noticed.
        q.moveLast();
        q.edit();
        q.setValue("V", 0);
        EXPECT_EQ(errorOf([&] { q.update(); }), err::RecordDeleted);
        q.cancelUpdate();
        // This is F9, whose V was changed to 31 through the other recordset. The row is still
        // found, as it is identified by row id or key and not by its other values.
        q.moveFirst();
        q.deleteRecord();

        finalRows[keyed] = rowsOf(db, t);
    }
    // The 10 written through the whole table survives in B2 here. In the other table it went to
    // the row later renamed F9 and deleted, so B2 keeps its original 1.
    EXPECT_EQ(finalRows[0], QStringList({"B1|2001|M5|2", "B2|2000|F0|10"}));
    EXPECT_EQ(finalRows[1], QStringList({"B1|2001|M5|2", "B2|2000|F0|1"})) << "the first row in key order was edited";
}

// A row is found again by its key exactly as stored: two whole numbers too large for a double to tell apart, and a
// number beside a text of the same digits, are four rows.
TEST_F(RecordsetTest, KeysWithoutRowIdsAreMatchedAsStored)
{
    // k is declared without a type, so SQLite stores the number 1 and the text '1' as they are
    // given, as two distinct keys.
    db.execute("CREATE TABLE Other (k, v TEXT, PRIMARY KEY (k)) WITHOUT ROWID");
    db.execute("INSERT INTO Other VALUES (9007199254740993, 'a'), (9007199254740992, 'b'), (1, 'c'), ('1', 'd')");
    auto rs = db.openRecordset("Other");
    ASSERT_TRUE(rs.updatable());
    for (; !rs.eof(); rs.moveNext()) {
        rs.edit();
        // Each row gets its own text plus a mark. Were the two large keys compared as doubles,
        // both would be 9007199254740992, and one row's text could overwrite the other's.
        rs.setValue("v", rs.value("v").toString() + "!");
        rs.update();
    }
    QStringList seen;
    for (auto back = db.openRecordset("SELECT typeof(k), CAST(k AS TEXT), v FROM Other ORDER BY k"); !back.eof();
         back.moveNext())
        seen << back.value(0).toString() + " " + back.value(1).toString() + " " + back.value(2).toString();
    // SQLite sorts numbers before text, which puts the text '1' last.
    EXPECT_EQ(seen,
              QStringList({"integer 1 c!", "integer 9007199254740992 b!", "integer 9007199254740993 a!", "text 1 d!"}));
}

// What finds a row is read beside the query's fields without becoming one of them: a column number in ORDER BY
// still counts the query's own fields.
TEST_F(RecordsetTest, ColumnNumbersInOrderByCountTheQuerysOwnFields)
{
    auto rs = db.openRecordset("SELECT * FROM _DctBDM ORDER BY 1");
    ASSERT_TRUE(rs.updatable());
    // The rows were inserted with A03 first, so this order shows that column 1 is CobCd and not a
    // row id read beside it.
    EXPECT_EQ(codes(rs), QStringList({"A01", "A02", "A03"}));
    EXPECT_EQ(rs.fieldCount(), 4);

    db.createTable(resultTable("Res", true));
    db.execute("INSERT INTO Res VALUES ('B1', 2000, 'F0', 3), ('B2', 2000, 'F0', 1), ('B3', 2000, 'F0', 2)");
    // Column 2 must be V, whose values 3, 2, 1 give B1, B3, B2. Were the key's columns placed in
    // front, 2 would mean YEAR, which is equal in all three rows.
    auto byValue = db.openRecordset("SELECT BPUID, V FROM Res ORDER BY 2 DESC");
    ASSERT_TRUE(byValue.updatable());
    QStringList order;
    for (; !byValue.eof(); byValue.moveNext())
        order << byValue.value(0).toString();
    EXPECT_EQ(order, QStringList({"B1", "B3", "B2"}));
}
