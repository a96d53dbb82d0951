/*
 * Checks the shortcut that lets an insert skip SQLite's CHECK constraints when FieldChecks has
 * already judged the values. The first test crosses a list of field definitions with a list of
 * values, inserts each pair with the checks on and then off, and requires the same outcome
 * wherever FieldChecks called the value certain. The others cover which tables FieldChecks can
 * judge at all, and how ChecksLeftOut scopes nest and unwind. They share the fixture's database,
 * whose checks are switched for the whole connection object rather than per statement.
 */
#include "DbFixture.h"
#include "platform/db/FieldChecks.h"
#include <cmath>
#include <limits>

using namespace dbtest;

namespace {

struct Column {
    // Serves as the trace label and as the first half of the lookup key in the table of decided
    // cases, so renaming one means changing both places.
    const char *name;
    FieldDef def;
    // When set, the test adds a primary key on X. This is separate from the field's own required
    // flag, and the list has a key column with that flag and one without.
    bool key = false;
};

// One table per field, so a value meets that field's checks alone.
std::vector<Column> columns()
{
    return {
        {"Yes/No", {"X", FieldType::Boolean}},
        {"Byte", {"X", FieldType::Byte}},
        {"Integer", {"X", FieldType::Integer}},
        {"Long", {"X", FieldType::Long}},
        {"Currency", {"X", FieldType::Currency}},
        {"Single", {"X", FieldType::Single}},
        {"Double", {"X", FieldType::Double}},
        {"Date", {"X", FieldType::Date}},
        {"Text(5)", {"X", FieldType::Text, 5}},
        {"Text(5) taking the empty text", {"X", FieldType::Text, 5, false, true}},
        {"Memo", {"X", FieldType::Memo}},
        {"Text(5) key, not required", {"X", FieldType::Text, 5}, true},
        {"Integer key, required", {"X", FieldType::Integer, 0, true}, true},
    };
}

std::vector<std::pair<const char *, vb::Variant>> values()
{
    // Many values sit on an edge: 255 and 256 for Byte, 32768 and -32769 just outside a 16-bit
    // Integer, 5 and 6 characters for Text(5). Two measure text length differently: the one with a
    // NUL has 9 UTF-16 units, yet SQLite's length() stops at the NUL and gives 2; the two
    // surrogate pairs are 4 units but 2 characters.
    return {
        {"Empty", vb::Variant()},
        {"Null", vb::Variant::null()},
        {"True", vb::Variant(true)},
        {"False", vb::Variant(false)},
        {"Integer 0", vb::Variant(int16_t(0))},
        {"Integer -1", vb::Variant(int16_t(-1))},
        {"Integer 255", vb::Variant(int16_t(255))},
        {"Integer 256", vb::Variant(int16_t(256))},
        {"Long 32768", vb::Variant(int32_t(32768))},
        {"Long -32769", vb::Variant(int32_t(-32769))},
        {"Long max", vb::Variant(std::numeric_limits<int32_t>::max())},
        {"Single 1.5", vb::Variant(1.5f)},
        {"Double 255.5", vb::Variant(255.5)},
        {"Double -0.5", vb::Variant(-0.5)},
        {"Double 1e300", vb::Variant(1e300)},
        {"Double infinity", vb::Variant(std::numeric_limits<double>::infinity())},
        {"Double NaN", vb::Variant(std::nan(""))},
        {"text", vb::Variant(QStringLiteral("abc"))},
        {"text of 5", vb::Variant(QStringLiteral("abcde"))},
        {"text of 6", vb::Variant(QStringLiteral("abcdef"))},
        {"empty text", vb::Variant(QString())},
        {"text with a NUL", vb::Variant(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cdefgh"))},
        {"text of two surrogate pairs", vb::Variant(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"))},
        {"text reading as a number", vb::Variant(QStringLiteral("12"))},
    };
}

} // namespace

// A value "certain" to pass meets the same verdict whether SQLite evaluates the checks or leaves them out (a
// Null in a required field is refused either way: NOT NULL is no CHECK). And the everyday values of each field
// are decided here, or the checks would never be left out.
TEST_F(DbTest, AValueCertainToPassIsOneTheTablesChecksAccept)
{
    const std::vector<Column> cols = columns();
    // Tables are named by position, T0 for the first column, and the second loop rebuilds the same
    // names, so both must walk cols in the same order.
    for (size_t t = 0; t < cols.size(); ++t) {
        TableDef def{QStringLiteral("T%1").arg(t), {cols[t].def}, {}, {}};
        if (cols[t].key)
            def.indexes.push_back({"PrimaryKey", {"X"}, true, true});
        db.createTable(def);
    }
    // The values each field must decide itself (everything else may be left to SQLite).
    const std::map<std::pair<QString, QString>, bool> decided = {
        {{"Yes/No", "True"}, true},
        {{"Byte", "Integer 255"}, true},
        {{"Integer", "Long 32768"}, false},
        {{"Integer", "Integer -1"}, true},
        {{"Double", "Double 1e300"}, true},
        {{"Double", "Null"}, true},
        {{"Double", "Double NaN"}, true}, // bound as Null
        {{"Double", "Empty"}, true},
        {{"Single", "Single 1.5"}, true},
        {{"Date", "Double -0.5"}, true},
        {{"Text(5)", "text of 5"}, true},
        {{"Text(5)", "text of 6"}, false},
        {{"Text(5)", "empty text"}, false},
        {{"Text(5) taking the empty text", "empty text"}, true},
        {{"Text(5) key, not required", "Null"}, false},
        {{"Integer key, required", "Integer 0"}, true},
    };
    size_t found = 0;
    for (size_t t = 0; t < cols.size(); ++t) {
        SCOPED_TRACE(cols[t].name);
        const QString table = QStringLiteral("T%1").arg(t);
        const FieldChecks checks = FieldChecks::of(db, table, {"X"});
        // Stops the test here, since verdicts from checks that are not known would make the
        // comparisons below meaningless.
        ASSERT_TRUE(checks.known());
        for (const auto &[what, v] : values()) {
            SCOPED_TRACE(what);
            // The 0 is the position of X in the field list given to FieldChecks::of.
            const bool certain = checks.certain(0, v);
            auto insert = [&] {
                // The rollback undoes the row, so both inserts of a value meet an empty table.
                // Without it, 0 in a key column would be accepted the first time and refused as a
                // duplicate the second.
                db.begin();
                const int refused = errorOf([&] { db.execute("INSERT INTO " + table + " (X) VALUES (?)", {v}); });
                db.rollback();
                return refused;
            };
            const int checked = insert();
            int unchecked = 0;
            {
                // Lives only for this block, so the next value's first insert has the checks on
                // again.
                ChecksLeftOut out(db);
                unchecked = insert();
            }
            // Only a certain verdict is a promise. When it is false the two results may differ, as
            // for a 6-character text in Text(5), because the checks are then left to SQLite.
            if (certain) {
                EXPECT_EQ(checked, unchecked);
            }
            if (const auto it = decided.find({QString::fromLatin1(cols[t].name), QString::fromLatin1(what)});
                it != decided.end()) {
                EXPECT_EQ(certain, it->second);
                // Counts matches because a misspelt label in the decided table would otherwise
                // just never be looked up and its case would pass unnoticed.
                ++found;
            }
        }
    }
    EXPECT_EQ(found, 16u) << "every decided case names a field and a value of the lists";
}

TEST_F(DbTest, ChecksAreKnownOnlyForTablesOfTheFormThisProgramWrites)
{
    EXPECT_TRUE(FieldChecks::of(db, "DatPOP", {"BPUID", "YEAR", "M"}).known());
    EXPECT_TRUE(FieldChecks::of(db, "_DctBDMSGrps", {"SGrpCd"}).known()) << "a child of a relation";
    EXPECT_FALSE(FieldChecks::of(db, "_DctBDMGrps", {"GrpCd"}).known()) << "a table with a validation rule";
    // One missing field makes the whole answer unknown, even though BPUID exists.
    EXPECT_FALSE(FieldChecks::of(db, "DatPOP", {"BPUID", "Nothing"}).known()) << "a field the table lacks";
    // Created by plain SQL instead of createTable, so its CHECK does not have the form FieldChecks
    // recognises.
    db.execute("CREATE TABLE Other (X SMALLINT CHECK (X > 0))");
    EXPECT_FALSE(FieldChecks::of(db, "Other", {"X"}).known()) << "a table another program made";
}

// SQLite leaves the checks out while one lives, and evaluates them again after, also when it goes by an error.
TEST_F(DbTest, ChecksLeftOutComeBackWhenTheScopeEnds)
{
    auto insert = [&](int year) {
        return errorOf([&] {
            // The year modulo 200 keeps Bai within a Byte, for example 40001 gives 1, so YEAR,
            // above the Integer limit of 32767, is the only value out of range.
            db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai) VALUES ('B1', ?, ?)", {vb::Variant(year), year % 200});
        });
    };
    EXPECT_TRUE(db.checksEvaluated());
    EXPECT_EQ(insert(40001), err::NumericOverflow);
    try {
        ChecksLeftOut out(db);
        EXPECT_FALSE(db.checksEvaluated());
        EXPECT_EQ(insert(40002), 0);
        {
            // Passing false turns the checks back on inside the outer scope. When it ends, the
            // outer state returns, not the default: 40004 is accepted just below.
            ChecksLeftOut in(db, false);
            EXPECT_EQ(insert(40003), err::NumericOverflow);
        }
        EXPECT_EQ(insert(40004), 0);
        // Leaves the block by unwinding, so the destructor of out has to restore the checks before
        // the handler runs.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(db.checksEvaluated());
    EXPECT_EQ(insert(40005), err::NumericOverflow);
    // The two rows are 40002 and 40004, inserted while the checks were off; 40001, 40003 and 40005
    // were refused.
    EXPECT_EQ(count("DatPOP"), 2);
}
