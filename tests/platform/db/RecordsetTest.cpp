#include "DbFixture.h"

using namespace dbtest;

namespace {

class RecordsetTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db.execute("INSERT INTO _DctBDMGrps VALUES ('1', 'Communicable')");
        db.execute("INSERT INTO _DctBDMSGrps VALUES ('11', 'Infections', '1')");
        // inserted out of code order: a table recordset keeps the table's own order
        for (const char *code : {"A03", "A01", "A02"})
            db.execute("INSERT INTO _DctBDM (CobCd, Disease, SGrpCd) VALUES (?, ?, '11')", {code, QString("d") + code});
    }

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
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.value(0); }), err::NoCurrentRecord);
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
    EXPECT_EQ(rs.fieldIndex("Disease"), -1);
    EXPECT_EQ(rs.fieldName(0), "CobCd");
    EXPECT_EQ(rs.fieldType(0), FieldType::Text);
    EXPECT_EQ(rs.value("name").toString(), "dA01");
    EXPECT_EQ(rs.value(1).toString(), "dA01");
    EXPECT_EQ(errorOf([&] { rs.value("Nope"); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.value(2); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.value(-1); }), err::ItemNotFound);
}

TEST_F(RecordsetTest, EditUpdatesTheCurrentRowOnly)
{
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
    EXPECT_TRUE(rs.value("Sqla").sameAs(vb::Variant(true)));
    // cancelled and dropped edits change nothing
    rs.moveNext();
    rs.edit();
    rs.setValue("Disease", "lost");
    rs.cancelUpdate();
    EXPECT_EQ(rs.value("Disease").toString(), "dA03");
    rs.edit();
    rs.setValue("Disease", "lost too");
    rs.moveFirst();
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);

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
    rs.setValue("CobCd", "TOOLONG");
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::FieldTooSmall);
    EXPECT_EQ(rs.editMode(), Recordset::EditMode::Edit);
    rs.setValue("CobCd", "a01"); // differs from another key only by case
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::DuplicateKey);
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
    EXPECT_TRUE(rs.value("YEAR").sameAs(vb::Variant(int16_t(1990))));
    EXPECT_TRUE(rs.value("Bai").sameAs(vb::Variant(int16_t(4))));
    EXPECT_TRUE(rs.value("M").sameAs(vb::Variant(12)));
    EXPECT_EQ(errorOf([&] { rs.setValue("YEAR", "abc"); }), err::ConversionError);
    EXPECT_EQ(errorOf([&] { rs.setValue("YEAR", 40000); }), err::NumericOverflow);
    EXPECT_EQ(errorOf([&] { rs.setValue("Bai", 256); }), err::NumericOverflow);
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
    int deleted = 0;
    while (!loop.eof()) {
        loop.deleteRecord();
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
        EXPECT_GT(rs.recordCount(), 0) << sql;
        EXPECT_EQ(errorOf([&] { rs.edit(); }), err::ReadOnly) << sql;
        EXPECT_EQ(errorOf([&] { rs.addNew(); }), err::ReadOnly) << sql;
    }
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
    Recordset closed;
    EXPECT_EQ(errorOf([&] { closed.eof(); }), err::ObjectInvalid);
}
