/*
 * Exercises the database layer end to end: statements, recordsets, prepared statements, one-way
 * queries, transactions, schema definitions and the errors they raise. Tests on the fixture share
 * its study tables and relations; those that need a particular file, page size or schema make
 * their own in a temporary folder. Refusals run inside errorOf(), which hands back the error
 * number and, on request, its text, so a test can go on with the same connection and check that
 * nothing changed. Where the stored form matters, plain SQL such as typeof() or a direct SQLite
 * connection looks beneath the layer.
 */
#include "DbFixture.h"
#include "SourceScan.h"
#include <memory>
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// The code must lie between '1' and '3' under the table's validation rule, be one character wide
// and be new; the name must not be empty. A group is the parent that a subgroup needs, so tests
// call this before inserting subgroups that refer to it.
void insertGroup(Database &db, const QString &code, const QString &name = "g")
{
    db.execute("INSERT INTO _DctBDMGrps (GrpCd, [Group]) VALUES (?, ?)", {code, name});
}

} // namespace

TEST_F(DbTest, EngineErrorNumbers)
{
    // The seed rows matter to the cases: an UPDATE checks ranges only on rows it touches, the
    // duplicates need a row to collide with and the refused parent delete needs a child. The group
    // goes in before its subgroup because of the relation.
    insertGroup(db, "1");
    db.execute("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('11', 's', '1')");
    db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 1990, 0, 10, 12)");
    db.execute("INSERT INTO _DctBDM (CobCd) VALUES ('A01')");

    struct Case {
        const char *what;
        std::function<void()> run;
        int number;
    };
    // The cases share one database and run in order, so they rely on earlier refusals having
    // changed nothing. Several lie past a limit: 40000 exceeds the 32767 of a 16-bit Integer, 256
    // the 255 of a Byte, and '4' the rule's upper end '3'. The key 'b1' collides with 'B1' because
    // text keys ignore case. An unknown column in a condition is reported as a missing parameter,
    // while one in an insert list has its own number.
    const Case cases[] = {
        {"missing table in a query", [&] { db.openRecordset("SELECT * FROM Nosuch"); }, err::TableNotFound},
        {"missing table by name", [&] { db.openRecordset("Nosuch"); }, err::TableNotFound},
        {"missing table in a statement", [&] { db.execute("DELETE FROM Nosuch WHERE a = ?", {1}); },
         err::TableNotFound},
        {"duplicate primary key", [&] { insertGroup(db, "1"); }, err::DuplicateKey},
        {"duplicate key of three fields",
         [&] { db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai) VALUES ('b1', 1990, 0)"); }, err::DuplicateKey},
        {"missing parent", [&] { db.execute("INSERT INTO _DctBDMSGrps VALUES ('21', 's', '2')"); },
         err::RelatedRecordRequired},
        {"parent with children", [&] { db.execute("DELETE FROM _DctBDMGrps WHERE GrpCd = '1'"); },
         err::RelatedRecordsExist},
        {"text too long", [&] { db.execute("INSERT INTO _DctBDMSGrps VALUES ('123', 's', '1')"); }, err::FieldTooSmall},
        {"empty text", [&] { db.execute("INSERT INTO _DctBDMSGrps VALUES ('12', '', '1')"); }, err::FieldTooSmall},
        {"unknown field in a condition", [&] { db.execute("DELETE FROM DatPOP WHERE COBCd = ?", {"A01"}); },
         err::TooFewParameters},
        {"parameter missing", [&] { db.openRecordset("SELECT * FROM DatPOP WHERE BPUID = ?"); }, err::TooFewParameters},
        {"unknown field in an insert", [&] { db.execute("INSERT INTO DatPOP (Nope) VALUES (1)"); },
         err::UnknownInsertField},
        {"table validation rule", [&] { insertGroup(db, "4"); }, err::ValidationRule},
        {"required field Null", [&] { db.execute("INSERT INTO DatPOP (BPUID, YEAR) VALUES ('B2', 1990)"); },
         err::RequiredIsNull},
        {"key field Null", [&] { db.execute("INSERT INTO DatPOP (YEAR, Bai) VALUES (1990, 1)"); }, err::NullInKey},
        {"Integer out of range", [&] { db.execute("UPDATE DatPOP SET YEAR = 40000"); }, err::NumericOverflow},
        {"Byte out of range", [&] { db.execute("UPDATE DatPOP SET Bai = ?", {256}); }, err::NumericOverflow},
        {"text in a number field", [&] { db.execute("UPDATE DatPOP SET M = 'many'"); }, err::ConversionError},
        {"Boolean other than -1/0", [&] { db.execute("UPDATE _DctBDM SET Sqla = 1"); }, err::ConversionError},
        {"second statement", [&] { db.execute("DELETE FROM DatPOP; DROP TABLE DatPOP"); }, err::TextAfterStatement},
        {"select executed", [&] { db.execute("SELECT * FROM DatPOP"); }, err::CannotExecuteSelect},
        {"action query as recordset", [&] { db.openRecordset("DELETE FROM DatPOP"); }, err::InvalidOperation},
        {"syntax", [&] { db.execute("DELETE FORM DatPOP"); }, err::SyntaxError},
        {"table exists", [&] { db.createTable(studyTables()[3]); }, err::TableExists},
        {"field defined twice", [&] { db.addBooleanColumn("_DctBDM", "cobcd"); }, err::FieldDefinedTwice},
        {"bad column name", [&] { db.addBooleanColumn("_DctBDM", "a; DROP TABLE x"); }, err::InvalidName},
        {"drop unknown field", [&] { db.dropColumn("_DctBDM", "Nope"); }, err::ItemNotFound},
        {"drop key field", [&] { db.dropColumn("_DctBDM", "CobCd"); }, err::FieldInIndex},
        {"commit without begin", [&] { db.commit(); }, err::NoTransaction},
        {"transaction by statement", [&] { db.execute("BEGIN"); }, err::InvalidOperation},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.run), c.number) << c.what;
    // nothing of the refused statements stayed
    EXPECT_TRUE(db.tableExists("DatPOP"));
    // The one seed row is still there, so the text with DROP after a DELETE was refused before its
    // first statement took effect.
    EXPECT_EQ(count("DatPOP"), 1);
    EXPECT_EQ(count("_DctBDMGrps"), 1);
}

TEST_F(DbTest, EngineMessagesNameWhatFailedAndKeepSQLiteText)
{
    try {
        db.openRecordset("SELECT * FROM Nosuch");
        FAIL();
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.description(), "Could not find the table 'Nosuch'.");
        EXPECT_TRUE(e.source().startsWith("SQLite: no such table"));
    }
    QString text;
    // One value is bound, yet one is said to be missing: the unknown name COBCd is taken for a
    // parameter without a value.
    errorOf([&] { db.execute("DELETE FROM DatPOP WHERE COBCd = ?", {"x"}); }, &text);
    EXPECT_EQ(text, "Too few parameters. Expected 1.");
    errorOf([&] { db.execute("INSERT INTO _DctBDMSGrps VALUES ('21', 's', '2')"); }, &text);
    EXPECT_EQ(text, "You cannot add or change a record because a related record is required in table '_DctBDMGrps'.");
    errorOf([&] { db.execute("INSERT INTO _DctBDMGrps VALUES ('1', '')"); }, &text);
    EXPECT_EQ(text, "Field '_DctBDMGrps.Group' cannot be a zero-length string.");
    // As text, '12' lies between '1' and '3', so the validation rule lets it pass and the width of
    // the field is what refuses it.
    errorOf([&] { db.execute("INSERT INTO _DctBDMGrps VALUES ('12', 'x')"); }, &text);
    EXPECT_TRUE(text.startsWith("The field is too small to accept the amount of data"));
    insertGroup(db, "1");
    db.execute("INSERT INTO _DctBDMSGrps VALUES ('11', 's', '1')");
    errorOf([&] { db.execute("DELETE FROM _DctBDMGrps"); }, &text);
    EXPECT_EQ(text, "The record cannot be deleted or changed because table '_DctBDMSGrps' includes related records.");
}

// ---- text compares without case, as the old engine did

TEST_F(DbTest, TextComparesAndCollidesWithoutCase)
{
    db.execute("INSERT INTO _DctBDM (CobCd, Disease) VALUES (?, ?)", {"ABC01", "Malaria"});
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE CobCd = 'abc01'").recordCount(), 1);
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE CobCd = ?", {"Abc01"}).recordCount(), 1);
    // The parameter stands on the left here; SQLite still compares by the column's collation,
    // since a bound value carries none.
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE ? = Disease", {"MALARIA"}).recordCount(), 1);
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE CobCd IN ('x', 'abc01')").recordCount(), 1);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO _DctBDM (CobCd) VALUES ('abc01')"); }), err::DuplicateKey);
    db.execute("UPDATE _DctBDM SET Disease = 'm' WHERE CobCd = ?", {"aBc01"});
    EXPECT_EQ(db.recordsAffected(), 1);
    // table names too
    EXPECT_TRUE(db.tableExists("datpop"));
    // The name comes back as the table was created, not as it was asked for, so callers can get
    // the stored spelling this way.
    EXPECT_EQ(db.tableDef("_dctbdm").name, "_DctBDM");
}

// ---- Booleans are -1/0

TEST_F(DbTest, BooleansRoundTripAsMinusOneAndZero)
{
    db.execute("INSERT INTO _DctBDM (CobCd, Sqla) VALUES (?, ?)", {"A01", true});
    db.execute("INSERT INTO _DctBDM (CobCd, Sqla) VALUES (?, ?)", {"A02", false});
    db.execute("INSERT INTO _DctBDM (CobCd, Disease) VALUES ('A03', 'TRUE')"); // default False; text untouched
    // Adding 0 turns the column into an expression without a declared type, so raw shows the
    // stored number while Sqla itself comes back as a Boolean.
    auto raw = db.openRecordset("SELECT CobCd, Sqla + 0 AS raw, Sqla, Disease FROM _DctBDM ORDER BY CobCd");
    const int expectRaw[] = {-1, 0, 0};
    for (int i = 0; i < 3; ++i, raw.moveNext()) {
        EXPECT_EQ(raw.value("raw").toLong(), expectRaw[i]);
        EXPECT_EQ(raw.value("Sqla").type(), vb::VarType::Boolean);
        EXPECT_EQ(raw.value("Sqla").toBool(), expectRaw[i] != 0);
    }
    // The loop has moved past the last row, so the recordset must be put back on A03 before a
    // value is read.
    raw.moveLast();
    EXPECT_EQ(raw.value("Disease").toString(), "TRUE");
    // the old dialect's True and False
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE Sqla = True").recordCount(), 1);
    // A02 and A03 match, the second through the column's default. SQLite's own TRUE equals 1 and
    // would not match the stored -1, so the words have to be translated, but not inside quotes, as
    // the 'TRUE' below shows.
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE Sqla = false").recordCount(), 2);
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE Sqla = ?", {true}).recordCount(), 1);
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE Disease = 'TRUE'").recordCount(), 1);
}

TEST(DatabaseFile, NonZeroIsTrueInBooleanColumnsWrittenElsewhere)
{
    auto dir = vorntest::makeTempDir();
    Database db;
    db.create(dir->filePath("x.db"));
    // Made by plain SQL, this column has none of the checks createTable() adds, so it can hold 1
    // and 5.
    db.execute("CREATE TABLE t (id INTEGER, flag BOOLEAN)");
    db.execute("INSERT INTO t VALUES (1, 1), (2, 5), (3, 0), (4, NULL)");
    auto rs = db.openRecordset("SELECT flag FROM t ORDER BY id");
    std::vector<QString> seen;
    for (; !rs.eof(); rs.moveNext())
        seen.push_back(rs.value(0).debugText());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(rs.isOpen());
    EXPECT_EQ(seen[0], vb::Variant(true).debugText());
    EXPECT_EQ(seen[1], vb::Variant(true).debugText());
    EXPECT_EQ(seen[2], vb::Variant(false).debugText());
    EXPECT_EQ(seen[3], vb::Variant::null().debugText());
}

// ---- transactions

TEST_F(DbTest, RolledBackTransactionLeavesNothing)
{
    db.begin();
    insertGroup(db, "1");
    db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai) VALUES ('B1', 1990, 0)");
    EXPECT_EQ(count("DatPOP"), 1);
    db.rollback();
    EXPECT_EQ(count("DatPOP"), 0);
    EXPECT_EQ(count("_DctBDMGrps"), 0);
    EXPECT_EQ(db.transactionDepth(), 0);
    // The depth is back at 0, so a second rollback has nothing to undo and is an error, not a
    // silent no-op.
    EXPECT_EQ(errorOf([&] { db.rollback(); }), err::NoTransaction);
}

TEST_F(DbTest, TransactionGuardRollsBackUnlessCommittedAndNests)
{
    {
        Transaction t(db);
        insertGroup(db, "1");
    }
    EXPECT_EQ(count("_DctBDMGrps"), 0);
    try {
        Transaction t(db);
        insertGroup(db, "1");
        insertGroup(db, "1"); // fails: the guard undoes the first row as well
        t.commit();
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
    }
    EXPECT_EQ(count("_DctBDMGrps"), 0);
    {
        Transaction outer(db);
        insertGroup(db, "1");
        {
            // Undoing the inner level must take back group 2 alone. Group 1, inserted at the outer
            // level, has to survive and the depth must drop from 2 to 1, or the outer commit would
            // store the wrong rows.
            Transaction inner(db);
            insertGroup(db, "2");
        }
        EXPECT_EQ(db.transactionDepth(), 1);
        outer.commit();
    }
    auto rs = db.openRecordset("SELECT GrpCd FROM _DctBDMGrps");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(0).toString(), "1");
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(DbTest, ClosingRollsBackWhatIsNotCommitted)
{
    db.begin();
    insertGroup(db, "1");
    // The transaction is still open at this point; had closing committed it, the reopened file
    // would hold one group.
    db.close();
    db.open(path);
    EXPECT_EQ(count("_DctBDMGrps"), 0);
}

// ---- schema

TEST_F(DbTest, TableDefinitionsReadBackAsCreated)
{
    for (const TableDef &t : studyTables()) {
        const TableDef back = db.tableDef(t.name);
        EXPECT_TRUE(back == t) << t.name.toStdString();
    }
    const TableDef pop = db.tableDef("DatPOP");
    ASSERT_EQ(pop.fields.size(), 6u);
    EXPECT_EQ(pop.fields[2].name, "Bai");
    EXPECT_EQ(pop.fields[2].type, FieldType::Byte);
    EXPECT_TRUE(pop.fields[2].required);
    EXPECT_EQ(pop.fields[0].size, 5);
    ASSERT_NE(pop.primaryKey(), nullptr);
    EXPECT_EQ(pop.primaryKey()->fields, QStringList({"BPUID", "YEAR", "Bai"}));
    EXPECT_EQ(db.tableDef("_DctBDMGrps").validationRule, "GrpCd BETWEEN '1' AND '3'");
    EXPECT_TRUE(db.tableDef("UserComments").field("FldValue")->allowZeroLength);
    EXPECT_FALSE(db.tableDef("UserComments").field("FldName")->allowZeroLength);
    EXPECT_EQ(db.tableDef("UserComments").primaryKey(), nullptr);
    // The order fits a comparison without case, where '_' sorts before 'd'. By plain bytes the
    // capital D (0x44) would precede '_' (0x5F) and put DatPOP first.
    EXPECT_EQ(db.tables(), QStringList({"_DctBDM", "_DctBDMGrps", "_DctBDMSGrps", "DatPOP", "UserComments"}));

    // a difference is seen
    TableDef changed = studyTables()[3];
    // Without a pair that differs, a comparison that is true for everything would pass the loop
    // above. Here the width of BPUID goes from 5 to 6.
    changed.fields[0].size = 6;
    EXPECT_FALSE(db.tableDef("DatPOP") == changed);
    EXPECT_EQ(errorOf([&] { db.tableDef("Nosuch"); }), err::TableNotFound);
}

TEST_F(DbTest, RelationsReadBackAndUniqueIndexes)
{
    const auto back = db.relations();
    const auto made = studyRelations();
    ASSERT_EQ(back.size(), made.size());
    for (const RelationDef &r : made)
        EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const RelationDef &b) { return b == r; }))
            << r.name.toStdString();

    TableDef t{"Codes",
               {{"Id", FieldType::Long}, {"Code", FieldType::Text, 10}, {"Parent", FieldType::Long}},
               {{"PrimaryKey", {"Id"}, true}, {"ByCode", {"Code"}, false, true}},
               {}};
    // Parent and child are the same table: the field Parent holds the Id of another row. The
    // relation travels with createTable() because SQLite cannot add a foreign key to a column that
    // already exists.
    RelationDef self{"Tree", "Codes", {"Id"}, "Codes", {"Parent"}, false, true};
    db.createTable(t, {self});
    EXPECT_TRUE(db.tableDef("Codes") == t);
    // Row 2 refers to row 1 of the same statement; the last flag of the relation makes deleting
    // row 1 take row 2 along.
    db.execute("INSERT INTO Codes VALUES (1, 'ab', NULL), (2, 'cd', 1)");
    // 'AB' equals 'ab' without case, so the unique index ByCode refuses it although the Id is new.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Codes VALUES (3, 'AB', NULL)"); }), err::DuplicateKey);
    db.execute("DELETE FROM Codes WHERE Id = 1"); // cascades to the child
    EXPECT_EQ(count("Codes"), 0);
}

TEST_F(DbTest, RelationWithoutParentColumnsReadsTheParentsPrimaryKey)
{
    // Written by another program: the parent's key is implied, and its definition is read to find it.
    db.execute("CREATE TABLE Parent (A TEXT, B INTEGER, Note TEXT, PRIMARY KEY (A, B))");
    db.execute("CREATE TABLE Child (Id INTEGER PRIMARY KEY, PA TEXT, PB INTEGER, "
               "FOREIGN KEY (PA, PB) REFERENCES Parent ON DELETE CASCADE)");
    const auto back = db.relations();
    const auto r = std::find_if(back.begin(), back.end(), [](const RelationDef &d) { return d.childTable == "Child"; });
    ASSERT_NE(r, back.end());
    EXPECT_EQ(r->parentTable, "Parent");
    EXPECT_EQ(r->parentFields, QStringList({"A", "B"}));
    // The lists pair by position: PA refers to A, PB to B. Note is no key field and must stay out.
    EXPECT_EQ(r->childFields, QStringList({"PA", "PB"}));
    EXPECT_TRUE(r->cascadeDelete);
}

TEST(Schema, CreationOrderPutsParentsFirstAndChecksRelations)
{
    const auto ordered = tablesInCreationOrder(studyTables(), studyRelations());
    QStringList names;
    for (const TableDef &t : ordered)
        names << t.name;
    // indexOf() gives -1 for a missing name, which would pass as smaller; the count of five below
    // catches a lost table.
    EXPECT_LT(names.indexOf("_DctBDMGrps"), names.indexOf("_DctBDMSGrps"));
    EXPECT_LT(names.indexOf("_DctBDMSGrps"), names.indexOf("_DctBDM"));
    EXPECT_EQ(names.size(), 5);

    auto withRelation = [](RelationDef r) { return errorOf([&] { tablesInCreationOrder(studyTables(), {r}); }); };
    // Four ways to be invalid: the parent field is no key, the parent table is unknown, the child
    // field is unknown, and one parent field is set against two child fields.
    EXPECT_EQ(withRelation({"ToNonKey", "_DctBDMSGrps", {"Subgroup"}, "_DctBDM", {"Disease"}}), err::InvalidRelation);
    EXPECT_EQ(withRelation({"NoTable", "Nosuch", {"a"}, "_DctBDM", {"SGrpCd"}}), err::InvalidRelation);
    EXPECT_EQ(withRelation({"NoField", "_DctBDMSGrps", {"SGrpCd"}, "_DctBDM", {"Nope"}}), err::InvalidRelation);
    EXPECT_EQ(withRelation({"Counts", "_DctBDMSGrps", {"SGrpCd"}, "_DctBDM", {"SGrpCd", "CobCd"}}),
              err::InvalidRelation);
}

TEST(Schema, FailedSchemaCreatesNothingAndBadDefinitionsAreRefused)
{
    auto dir = vorntest::makeTempDir();
    Database db;
    db.create(dir->filePath("s.mdb"));
    auto tables = studyTables();
    // The space makes the name invalid. The five good tables stand before it in the list, so an
    // empty database afterwards shows that the schema is made whole or not at all.
    tables.push_back({"Bad Name", {{"a", FieldType::Long}}, {}, {}});
    EXPECT_EQ(errorOf([&] { db.createSchema(tables, studyRelations()); }), err::InvalidName);
    EXPECT_TRUE(db.tables().isEmpty());

    struct Case {
        const char *what;
        TableDef def;
        int number;
    };
    // A quote inside a name could end the quoted identifier and let the rest run as SQL, so such a
    // name is refused. SQLite uses rowid for its hidden row number, a and A are one name without
    // case, and a Text field needs a width.
    const Case cases[] = {
        {"injection in a field name",
         {"T", {{"a\" TEXT); DROP TABLE x; --", FieldType::Long}}, {}, {}},
         err::InvalidName},
        {"row id name", {"T", {{"rowid", FieldType::Long}}, {}, {}}, err::InvalidName},
        {"field twice", {"T", {{"a", FieldType::Long}, {"A", FieldType::Text, 3}}, {}, {}}, err::FieldDefinedTwice},
        {"text without width", {"T", {{"a", FieldType::Text}}, {}, {}}, vb::err::InvalidCall},
        {"index on unknown field", {"T", {{"a", FieldType::Long}}, {{"ix", {"b"}}}, {}}, vb::err::InvalidCall},
        {"no fields", {"T", {}, {}, {}}, vb::err::InvalidCall},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { db.createTable(c.def); }), c.number) << c.what;
    EXPECT_TRUE(db.tables().isEmpty());
}

TEST_F(DbTest, AddAndDropBooleanColumnKeepData)
{
    db.execute("INSERT INTO _DctBDM (CobCd, Disease, Sqla) VALUES ('A01', 'Malaria', -1)");
    db.execute("INSERT INTO _DctBDM (CobCd, Disease) VALUES ('A02', 'Measles')");
    db.addBooleanColumn("_DctBDM", "BDS01");
    // Kept in a variable because f points to a field of this definition.
    const TableDef withColumn = db.tableDef("_DctBDM");
    const FieldDef *f = withColumn.field("bds01");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, FieldType::Boolean);
    // Rows that existed before the column was added read as False, not Null, which would match
    // neither True nor False. With the third argument true they start as True instead, as for
    // BDS02.
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE BDS01 = False").recordCount(), 2);
    db.execute("UPDATE _DctBDM SET " + quoteIdentifier(u"BDS01") + " = ? WHERE CobCd = 'A02'", {true});
    db.addBooleanColumn("_DctBDM", "BDS02", true);
    EXPECT_EQ(db.openRecordset("SELECT * FROM _DctBDM WHERE BDS02 = True").recordCount(), 2);

    // The case differs from the one it was added with, so the lookup must ignore it. What follows
    // checks that the key, the other added column and the rows outlast the drop.
    db.dropColumn("_DctBDM", "bds01");
    const TableDef after = db.tableDef("_DctBDM");
    EXPECT_EQ(after.field("BDS01"), nullptr);
    EXPECT_NE(after.field("BDS02"), nullptr);
    ASSERT_NE(after.primaryKey(), nullptr);
    auto rs = db.openRecordset("SELECT CobCd, Disease, Sqla, BDS02 FROM _DctBDM ORDER BY CobCd");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value("Disease").toString(), "Malaria");
    EXPECT_TRUE(rs.value("Sqla").toBool());
    rs.moveNext();
    EXPECT_EQ(rs.value("Disease").toString(), "Measles");
    EXPECT_FALSE(rs.value("Sqla").toBool());
    // the relation to the subgroups survived the rebuild of the table
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE _DctBDM SET SGrpCd = 'zz'"); }), err::RelatedRecordRequired);
    db.dropColumn("_DctBDM", "BDS02");
    EXPECT_TRUE(db.tableDef("_DctBDM") == studyTables()[0]);
}

TEST_F(DbTest, ValuesComeBackTypedByTheFieldType)
{
    const vb::Variant when = vb::Variant::date(36526.75); // 2000-01-01 18:00
    // The year is bound as text and the Byte as a plain int; both are read back as 16-bit numbers,
    // because the field's type decides and not the type bound. The empty Variant for F is stored
    // as Null.
    db.execute("INSERT INTO DatPOP VALUES (?, ?, ?, ?, ?, ?)", {"B1", "1990", 5, 1234567, vb::Variant(), when});
    db.execute("INSERT INTO UserComments (Cmt_Dt_tm, FldName, Comment, Wt, Cost) VALUES (?, ?, ?, ?, ?)",
               {when, "x", QString(1000, u'm'), vb::Variant(0.1f), vb::Variant::currency(123456)});
    auto pop = db.openRecordset("DatPOP");
    EXPECT_TRUE(pop.value("BPUID").sameAs(vb::Variant("B1")));
    EXPECT_TRUE(pop.value("YEAR").sameAs(vb::Variant(int16_t(1990))));
    EXPECT_TRUE(pop.value("Bai").sameAs(vb::Variant(int16_t(5))));
    EXPECT_TRUE(pop.value("M").sameAs(vb::Variant(1234567)));
    EXPECT_TRUE(pop.value("F").isNull());
    EXPECT_EQ(pop.value("UpdDt").type(), vb::VarType::Date);
    EXPECT_DOUBLE_EQ(pop.value("UpdDt").toDateSerial(), 36526.75);
    auto c = db.openRecordset("UserComments");
    EXPECT_EQ(c.value("Comment").toString().size(), 1000);
    EXPECT_TRUE(c.value("Wt").sameAs(vb::Variant(0.1f)));
    EXPECT_TRUE(c.value("Rate").sameAs(vb::Variant(0.5))); // the field's default
    EXPECT_TRUE(c.value("Cost").sameAs(vb::Variant::currency(123456)));
    EXPECT_TRUE(c.value("FldValue").isNull());
    // dates sort and compare as numbers
    EXPECT_EQ(db.openRecordset("SELECT * FROM DatPOP WHERE UpdDt > ?", {vb::Variant::date(36526.5)}).recordCount(), 1);
    // a computed column comes as its value
    auto n = db.openRecordset("SELECT count(*), max(M) * 1.5, 'x' || BPUID FROM DatPOP");
    EXPECT_TRUE(n.value(0).sameAs(vb::Variant(1)));
    // 1234567 * 1.5 = 1851850.5. An expression has no field type, so the value keeps the type
    // SQLite computed.
    EXPECT_TRUE(n.value(1).sameAs(vb::Variant(1234567 * 1.5)));
    EXPECT_TRUE(n.value(2).sameAs(vb::Variant("xB1")));
}

TEST_F(DbTest, RecordsAffectedCountsTheLastStatement)
{
    for (int bai = 0; bai < 3; ++bai)
        db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai) VALUES ('B1', 1990, ?)", {bai});
    // Three inserts ran, but the count is that of the last one.
    EXPECT_EQ(db.recordsAffected(), 1);
    db.execute("UPDATE DatPOP SET M = 1 WHERE Bai < ?", {2});
    EXPECT_EQ(db.recordsAffected(), 2);
    db.execute("DELETE FROM DatPOP");
    EXPECT_EQ(db.recordsAffected(), 3);
    // The failed statement resets the count to 0 instead of leaving the 3 of the delete before it.
    errorOf([&] { db.execute("DELETE FROM Nosuch"); });
    EXPECT_EQ(db.recordsAffected(), 0);
}

TEST(DatabaseFile, TablesWrittenByOtherProgramsReadBack)
{
    auto dir = vorntest::makeTempDir();
    Database db;
    db.create(dir->filePath("other.db"));
    // Field types are derived from the declared SQL types: VARCHAR(10) gives Text of width 10,
    // while TEXT without a width gives Memo. Nothing in this SQL forbids empty text, so
    // allowZeroLength reads as true for the name.
    db.execute("CREATE TABLE \"My Data\" (id INTEGER PRIMARY KEY, name VARCHAR(10), v REAL, note TEXT, n NUMERIC, "
               "d DATE DEFAULT 'x')");
    // The id is left out: SQLite numbers an INTEGER PRIMARY KEY itself. The date is stored as ISO
    // text and must still read as 36526.5, noon on 2000-01-01.
    db.execute("INSERT INTO \"My Data\" (name, v, d) VALUES ('a', 1.5, '2000-01-01T12:00:00')");
    const TableDef t = db.tableDef("my data");
    ASSERT_EQ(t.fields.size(), 6u);
    EXPECT_EQ(t.fields[0].type, FieldType::Long);
    EXPECT_EQ(t.fields[1].type, FieldType::Text);
    EXPECT_EQ(t.fields[1].size, 10);
    EXPECT_TRUE(t.fields[1].allowZeroLength);
    EXPECT_EQ(t.fields[2].type, FieldType::Double);
    EXPECT_EQ(t.fields[3].type, FieldType::Memo);
    EXPECT_EQ(t.fields[5].type, FieldType::Date);
    ASSERT_NE(t.primaryKey(), nullptr);
    EXPECT_EQ(t.primaryKey()->fields, QStringList{"id"});
    // its rows can be read and written by table name
    auto rs = db.openRecordset("My Data");
    EXPECT_TRUE(rs.updatable());
    EXPECT_DOUBLE_EQ(rs.value("d").toDateSerial(), 36526.5);
    rs.edit();
    rs.setValue("name", "b");
    rs.update();
    EXPECT_EQ(db.openRecordset("SELECT name FROM \"My Data\"").value(0).toString(), "b");
}

TEST_F(DbTest, PreparedStatementsRunManyTimesAndStoreTextsAsExecuteDoes)
{
    // Prepared once for all runs, so each run has to replace the values the last one bound,
    // including going from a text to Null.
    PreparedStatement insert = db.prepare(
        "INSERT INTO UserComments (FldName, FldValue, Comment, Wt) VALUES (?, ?, ?, ?)");
    EXPECT_EQ(insert.parameterCount(), 4);
    // Texts of every length and script, from values that are not texts too; each run rebinds them all.
    const std::vector<Params> rows = {
        {"a", "", QString(300, u'w'), 0.5},
        {"Müller", "東京 €", "𝄞 clef", vb::Variant::null()},
        {"b", vb::Variant(), "x", 2},
        {QString(20, u'é'), "plain", "c", vb::Variant(true)},
    };
    for (const Params &p : rows)
        EXPECT_EQ(insert.run(p), 1);
    // The same row as the second prepared one, stored by execute() for comparison. In the count
    // further down both match: 'MüLLER' equals 'Müller' without case, FldValue has 4 characters,
    // and Comment has 6 because SQLite's length() counts the clef as one character, though a
    // QString holds it as two units.
    db.execute("INSERT INTO UserComments (FldName, FldValue, Comment, Wt) VALUES (?, ?, ?, ?)",
               {"Müller", "東京 €", "𝄞 clef", vb::Variant::null()});
    auto rs = db.openRecordset("SELECT FldName, FldValue, Comment, Wt, typeof(FldValue) FROM UserComments ORDER BY "
                               "rowid");
    ASSERT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(rs.value(1).toString(), QString()); // the empty text is a text, not Null
    EXPECT_EQ(rs.value(4).toString(), "text");
    EXPECT_EQ(rs.value(2).toString().size(), 300);
    rs.moveNext();
    EXPECT_EQ(rs.value(0).toString(), "Müller");
    EXPECT_EQ(rs.value(1).toString(), "東京 €");
    EXPECT_EQ(rs.value(2).toString(), "𝄞 clef");
    rs.moveNext();
    EXPECT_TRUE(rs.value(1).isNull());
    rs.moveNext();
    EXPECT_EQ(rs.value(0).toString(), QString(20, u'é'));
    // True becomes the number -1 in a Single field, as it does in the Boolean columns.
    EXPECT_TRUE(rs.value(3).sameAs(vb::Variant(-1.0f)));
    // The bytes stored are those execute() stores: same length, same comparison.
    EXPECT_EQ(db.openRecordset("SELECT count(*) FROM UserComments WHERE FldName = 'MüLLER' AND length(FldValue) = 4 "
                               "AND length(Comment) = 6")
                  .value(0)
                  .toLong(),
              2);

    // Refusals leave the statement usable.
    EXPECT_EQ(errorOf([&] { insert.run({"x"}); }), err::TooFewParameters);
    EXPECT_EQ(errorOf([&] { insert.run({"x", "y", "z", 1, 2}); }), err::InvalidArgument);
    // 20 characters of two UTF-8 bytes each went in above, so the width counts characters; 21 are
    // refused even though n takes one byte.
    EXPECT_EQ(errorOf([&] { insert.run({QString(21, u'n'), "y", "z", 1}); }), err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { insert.run({"x", "y", "z", "many"}); }), err::ConversionError);
    const vb::Variant cells[] = {"last", "row", "here", 1};
    // This form takes an array of pointers and a count; the cells must stay alive until run()
    // returns.
    const vb::Variant *pointers[] = {&cells[0], &cells[1], &cells[2], &cells[3]};
    EXPECT_EQ(insert.run(pointers, 4), 1);
    // Four prepared rows, one by execute() and the one just run; the four refused runs added
    // nothing.
    EXPECT_EQ(count("UserComments"), 6);

    EXPECT_EQ(errorOf([&] { db.prepare("SELECT * FROM DatPOP"); }), err::CannotExecuteSelect);
    EXPECT_EQ(errorOf([&] { db.prepare("COMMIT"); }), err::InvalidOperation);
    EXPECT_EQ(errorOf([&] { db.prepare("DELETE FROM DatPOP; DELETE FROM UserComments"); }), err::TextAfterStatement);
    db.close();
    EXPECT_EQ(errorOf([&] { insert.run(rows[0]); }), err::ObjectInvalid);
}

TEST_F(DbTest, QueriesReadRowsOnceByPositionTypedAsRecordsetsAre)
{
    db.execute("INSERT INTO DatPOP VALUES (?, ?, ?, ?, ?, ?)", {"B1", 1990, 5, 1234567, vb::Variant(), 36526.75});
    db.execute("INSERT INTO DatPOP VALUES (?, ?, ?, ?, ?, ?)", {"b2", 1991, 6, 7, 8, vb::Variant()});
    Query q = db.query("SELECT BPUID, YEAR, M, F, UpdDt FROM DatPOP WHERE YEAR >= ? ORDER BY Bai", {1990});
    ASSERT_EQ(q.columnCount(), 5);
    ASSERT_TRUE(q.next());
    auto rs = db.openRecordset("SELECT BPUID, YEAR, M, F, UpdDt FROM DatPOP ORDER BY Bai");
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(q.value(c).sameAs(rs.value(c))) << c;
    EXPECT_EQ(q.text(0), QByteArrayView("B1"));
    EXPECT_TRUE(q.isNull(3));
    // An empty view comes back for Null as well as for empty text; isNull() is what tells them
    // apart.
    EXPECT_TRUE(q.text(3).isEmpty());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QByteArrayView("b2"));
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_FALSE(q.next());
    // Stepping a finished SQLite statement can start it over, so the end has to be remembered: a
    // second next() must not return to B1.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(errorOf([&] { q.value(5); }), err::ItemNotFound);

    EXPECT_EQ(errorOf([&] { db.query("DELETE FROM DatPOP"); }), err::InvalidOperation);
    EXPECT_EQ(errorOf([&] { db.query("SELECT * FROM DatPOP WHERE YEAR = ?"); }), err::TooFewParameters);
    // Binary data another program stored is refused as the recordsets refuse it.
    db.execute("INSERT INTO UserComments (FldName, Comment) VALUES ('b', x'00ff')");
    Query blob = db.query("SELECT Comment FROM UserComments WHERE FldName = 'b'");
    ASSERT_TRUE(blob.next());
    EXPECT_EQ(errorOf([&] { blob.text(0); }), err::ConversionError);

    // A query left open when the file closes is invalid, and goes without harm.
    Query open = db.query("SELECT BPUID FROM DatPOP");
    ASSERT_TRUE(open.next());
    db.close();
    EXPECT_EQ(errorOf([&] { open.next(); }), err::ObjectInvalid);
}

TEST_F(DbTest, QueriesOfOneTextKeepTheirOwnParametersAndPlace)
{
    for (int year : {1990, 1991, 1992})
        db.execute("INSERT INTO DatPOP VALUES (?, ?, ?, ?, ?, ?)", {"B1", year, 1, 1, 1, vb::Variant()});
    const QString sql = QStringLiteral("SELECT YEAR FROM DatPOP WHERE YEAR >= ? ORDER BY YEAR");
    auto year = [](const Query &q) { return q.value(0).toLong(); };
    {
        // Both opened before either is read.
        Query a = db.query(sql, {1990});
        // The SQL text is the same as a's, so a statement shared between the two would rebind or
        // restart the first. Each has to keep its own parameter and row.
        Query b = db.query(sql, {1992});
        ASSERT_TRUE(a.next());
        EXPECT_EQ(year(a), 1990);
        ASSERT_TRUE(b.next());
        EXPECT_EQ(year(b), 1992);
        ASSERT_TRUE(a.next());
        EXPECT_EQ(year(a), 1991);
    }
    // One read to its end and kept: a query opened after it reads on when the first goes.
    auto done = std::make_unique<Query>(db.query(sql, {1992}));
    // Read to the end but not destroyed, so a finished query object still exists while the next
    // one opens with the same text.
    while (done->next()) {
    }
    Query after = db.query(sql, {1990});
    ASSERT_TRUE(after.next());
    EXPECT_EQ(year(after), 1990);
    // Releasing the finished query must not reset the statement that the later one is reading; its
    // next row is 1991 and not 1990 again.
    done.reset();
    ASSERT_TRUE(after.next());
    EXPECT_EQ(year(after), 1991);
    ASSERT_TRUE(after.next());
    EXPECT_FALSE(after.next());
}

// Reading a row's columns at once gives what the column-by-column reads give, for every storage class.
TEST_F(DbTest, StoredColumnsReadAtOnceAreWhatTheSingleReadsGive)
{
    // The second number is -(2^53 + 1), which a double cannot hold: it rounds to
    // -9007199254740992. So the whole number must come from an integer read, not by way of the
    // double.
    Query q = db.query("SELECT 7, -9007199254740993, 2.5, 'caf\xc3\xa9', '', x'00ff', NULL");
    ASSERT_TRUE(q.next());
    Query::StoredColumn c[7];
    q.readStored(0, 7, c);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i].storage, q.storage(i)) << i;
        if (c[i].storage == Query::Storage::Integer) {
            EXPECT_EQ(c[i].whole, q.whole(i)) << i;
            EXPECT_EQ(c[i].number, q.number(i)) << i;
        }
    }
    EXPECT_EQ(c[2].number, 2.5);
    EXPECT_EQ(c[3].text, QByteArrayView("caf\xc3\xa9"));
    EXPECT_EQ(c[4].storage, Query::Storage::Text);
    EXPECT_TRUE(c[4].text.isEmpty());
    EXPECT_TRUE(c[5].text.isEmpty()); // binary data is left unread
    EXPECT_EQ(c[6].storage, Query::Storage::Null);
    Query::StoredColumn tail[2];
    q.readStored(5, 2, tail);
    EXPECT_EQ(tail[0].storage, Query::Storage::Blob);
    // Columns 6 and 7 are asked for, but 6 is the last, so the read is refused.
    EXPECT_EQ(errorOf([&] { q.readStored(6, 2, tail); }), err::ItemNotFound);
}

// The type a column's numbers come as is the type value() gives each number of it: known for the columns declared
// Single or Double, left to value() for the others.
TEST_F(DbTest, ANumberColumnsTypeIsTheTypeItsValuesComeAs)
{
    db.createTable(TableDef{"N",
                            {{"S", FieldType::Single},
                             {"D", FieldType::Double},
                             {"L", FieldType::Long},
                             {"T", FieldType::Text, 10},
                             {"B", FieldType::Memo}},
                            {},
                            {}});
    db.execute("INSERT INTO N VALUES (7, 7, 7, 7, 7), (2.5, 2.5, 2.5, 2.5, 2.5)");
    Query q = db.query("SELECT S, D, L, T, B, S * 2, 3 FROM N");
    // Empty means that the type is left to value(). It also covers S * 2, since an expression has
    // no declared type even when its operand has one.
    const vb::VarType expected[] = {vb::VarType::Single, vb::VarType::Double, vb::VarType::Empty, vb::VarType::Empty,
                                    vb::VarType::Empty,  vb::VarType::Empty,  vb::VarType::Empty};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(q.numberType(c), expected[c]) << c;
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Only S and D promise a type. Both rows matter: 7 is a whole number and must still come
        // as Single or Double.
        for (int c = 0; c < 2; ++c) {
            ASSERT_NE(q.storage(c), Query::Storage::Text) << c;
            EXPECT_EQ(q.value(c).type(), q.numberType(c)) << c;
        }
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(errorOf([&] { q.numberType(7); }), err::ItemNotFound);
}

// The numeric columns' check gives the verdicts the listing of storage classes gave, for every kind of value in
// every numeric field type: a twin of each table with the earlier check text takes the same values.
TEST(DatabaseFile, NumberChecksAcceptAndRefuseWhatTheEarlierFormDid)
{
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("checks.db");
    const FieldType types[] = {FieldType::Byte,   FieldType::Integer, FieldType::Long, FieldType::Currency,
                               FieldType::Single, FieldType::Double,  FieldType::Date};
    {
        Database db;
        db.create(path);
        int n = 0;
        for (FieldType t : types)
            db.createTable(TableDef{QStringLiteral("T%1").arg(n++), {{"X", t}}, {}, {}});
    }
    // The closed file is reopened through SQLite directly, so the table's own checks decide and
    // nothing in the layer converts the values first.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    auto exec = [&](const QByteArray &sql) { return sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr); };
    // The list covers what a numeric column's affinity does before the check runs: '12' and '1e3'
    // turn into numbers, 'abc' and '0x10' stay text, and 9e999 overflows to infinity. Blobs stay
    // blobs, empty ones too.
    const char *values[] = {"0",     "7",  "-1.5", "255",  "256",   "1e308",  "9e999", "-9e999", "NULL",
                            "'abc'", "''", "' '",  "'12'", "'1e3'", "'0x10'", "x'00'", "x''",    "CAST('' AS BLOB)"};
    for (int n = 0; n < int(std::size(types)); ++n) {
        const QByteArray table = "T" + QByteArray::number(n);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT sql FROM sqlite_master WHERE name = ?", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, table.constData(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // Copied before sqlite3_finalize(), which frees the text that the column pointer refers
        // to.
        const QByteArray sql(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // SQLite sorts numbers before text and text before blobs, so X < '' is true for a number
        // and false for text, even empty, and for a blob. For NULL it yields NULL, which a CHECK
        // lets pass; typeof() gives 'null' there, which passes the earlier form too.
        ASSERT_TRUE(sql.contains("\"X\" < ''")) << sql.constData();
        QByteArray earlier = sql;
        earlier.replace("\"X\" < ''", "typeof(\"X\") NOT IN ('text', 'blob')");
        earlier.replace("CREATE TABLE \"" + table + "\"", "CREATE TABLE \"" + table + "_earlier\"");
        ASSERT_EQ(exec(earlier), SQLITE_OK) << earlier.constData();
        for (const char *v : values) {
            const int now = exec("INSERT INTO " + table + " VALUES (" + v + ")");
            const int before = exec("INSERT INTO " + table + "_earlier VALUES (" + v + ")");
            EXPECT_EQ(now, before) << table.constData() << " " << v;
        }
        // And the rows kept are the same.
        const QByteArray same = "SELECT count(*) FROM (SELECT X, typeof(X) FROM " + table
                                + " EXCEPT SELECT X, "
                                  "typeof(X) FROM "
                                + table + "_earlier)";
        // EXCEPT lists the rows the twin lacks; typeof() is included so that 12 kept as text would
        // differ from 12 kept as a number.
        ASSERT_EQ(sqlite3_prepare_v2(raw, same.constData(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 0) << table.constData();
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
}

// ---- tables kept without row ids, and the page size of a new file

TEST(DatabaseFile, APageSizeIsSetWhenTheFileIsMadeAndABadOneMakesNoFile)
{
    auto dir = vorntest::makeTempDir();
    auto pageSize = [](Database &db) { return db.openRecordset("PRAGMA page_size").value(0).toLong(); };
    for (const int size : {0, 4096, 16384}) {
        const QString path = dir->filePath(QStringLiteral("p%1.db").arg(size));
        Database db;
        db.create(path, size);
        // SQLite fixes the page size when the file is first written, so the size is read after
        // tables exist and the file was reopened.
        db.createSchema(studyTables(), studyRelations());
        db.close();
        db.open(path);
        EXPECT_EQ(pageSize(db), size == 0 ? 4096 : size) << size;
    }
    // SQLite takes powers of two from 512 to 65536: 1000 is no power of two, 256 is too small,
    // 131072 too large and -4096 negative.
    for (const int bad : {1000, 256, 131072, -4096}) {
        const QString path = dir->filePath(QStringLiteral("bad%1.db").arg(bad));
        Database db;
        EXPECT_EQ(errorOf([&] { db.create(path, bad); }), vb::err::InvalidCall) << bad;
        EXPECT_FALSE(QFileInfo::exists(path)) << bad;
    }
}

TEST_F(DbTest, ATableWithoutRowIdsNeedsAKeyAndReadsBackAsStoredSo)
{
    TableDef res{"Res",
                 {{"BPUID", FieldType::Text, 5, true}, {"YEAR", FieldType::Integer, 0, true}, {"V", FieldType::Double}},
                 {{"PrimaryKey", {"BPUID", "YEAR"}, true}},
                 {}};
    res.withoutRowId = true;
    db.createTable(res);
    const TableDef back = db.tableDef("Res");
    EXPECT_TRUE(back.withoutRowId);
    EXPECT_TRUE(back == res);
    EXPECT_FALSE(db.tableDef("DatPOP").withoutRowId);
    // the checks are those of a table with row ids
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Res VALUES ('B1', 40000, 1)"); }), err::NumericOverflow);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Res VALUES ('B1', 2000, 'x')"); }), err::ConversionError);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Res VALUES ('B1', NULL, 1)"); }), err::RequiredIsNull);
    db.execute("INSERT INTO Res VALUES ('B1', 2000, 1)");
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Res VALUES ('b1', 2000, 2)"); }), err::DuplicateKey);

    // SQLite stores the rows of such a table by their primary key and refuses one that has none.
    TableDef keyless{"Keyless", {{"a", FieldType::Long}}, {}, {}};
    keyless.withoutRowId = true;
    EXPECT_EQ(errorOf([&] { db.createTable(keyless); }), vb::err::InvalidCall);
    EXPECT_FALSE(db.tableExists("Keyless"));

    // Tables other programs wrote: only the options after the column list count.
    const struct {
        const char *sql;
        bool withoutRowId;
    } written[] = {
        {"CREATE TABLE o1 (a INTEGER PRIMARY KEY, b TEXT) STRICT, WITHOUT ROWID", true},
        {"CREATE TABLE o2 (a TEXT, b, PRIMARY KEY (a)) without   rowid", true},
        {"CREATE TABLE o3 (a TEXT DEFAULT 'WITHOUT ROWID', b, PRIMARY KEY (a))", false},
        {"CREATE TABLE o4 (a TEXT PRIMARY KEY /* WITHOUT ROWID */, \"without rowid\" TEXT)", false},
        {"CREATE TABLE o5 (a TEXT CHECK (a IN ('x', 'y')), PRIMARY KEY (a)) -- WITHOUT ROWID\n", false},
    };
    // o1 and o2 carry the option in different case, spacing and position. In o3 the words are in a
    // text default, in o4 in a comment and a quoted column name, in o5 in a comment behind the
    // column list, so searching the SQL for the words would give the wrong answer.
    for (const auto &w : written) {
        db.execute(QString::fromLatin1(w.sql));
        const QString name = QString::fromLatin1(w.sql).section(u' ', 2, 2);
        EXPECT_EQ(db.tableDef(name).withoutRowId, w.withoutRowId) << w.sql;
    }
}

// A database file runs no code of its own: a trigger it holds does not fire on the program's writes, and a view
// of it is not read. The program opens its connections in one place only, which is where this is set.
