/*
 * Pins down which names the database layer accepts and quotes. A table of samples runs through
 * both validity checks, then the quoting functions are shown to return accepted names in double
 * quotes and to throw for bad ones. Reserved words are tested apart, since they depend on a word
 * list and not on spelling rules.
 */
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include <gtest/gtest.h>

using namespace vorn::db;

TEST(Identifier, StrictAndTableNameRules)
{
    struct Case {
        QString name;
        bool identifier;
        bool tableName;
    };
    // The two rules differ on underscores: a table name may hold them inside or as one leading
    // character before a letter, so "_DctBDM" passes but "_1abc" and "__x" fail. Both stop at 64
    // characters.
    const Case cases[] = {
        {"BDS01", true, true},
        {"a", true, true},
        {"DatPOP", true, true},
        {"_DctBDM", false, true},
        {"_DfnAgeGrps", false, true},
        {"Cmt_Dt_tm", false, true},
        {"", false, false},
        {"1abc", false, false},
        {"_1abc", false, false},
        {"__x", false, false},
        {"_", false, false},
        {"a b", false, false},
        {"a; DROP TABLE x", false, false},
        {"a\"b", false, false},
        {"a]b", false, false},
        {"x'--", false, false},
        {"caf\u00e9", false, false},
        {QString(64, u'a'), true, true},
        {QString(65, u'a'), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidIdentifier(c.name), c.identifier) << c.name.toStdString();
        EXPECT_EQ(isValidTableName(c.name), c.tableName) << c.name.toStdString();
    }
}

TEST(Identifier, QuotingRefusesBadNamesWith3125)
{
    EXPECT_EQ(quoteIdentifier(u"BDS01"), "\"BDS01\"");
    EXPECT_EQ(quoteTableName(u"_DctBDM"), "\"_DctBDM\"");
    // "_DctBDM" is refused here although quoteTableName accepted it just above.
    for (const QString &bad :
         {QString("a; DROP TABLE x"), QString("1abc"), QString(), QString("a b"), QString("_DctBDM")}) {
        try {
            quoteIdentifier(bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const vb::VbError &e) {
            EXPECT_EQ(e.number(), err::InvalidName);
            // The null name is reported too, as a pair of empty quotes.
            EXPECT_TRUE(e.description().contains(u'\'' + bad + u'\''));
        }
    }
    EXPECT_THROW(quoteTableName(u"x\"; DROP TABLE y; --"), vb::VbError);
}

TEST(Identifier, ReservedWordsWhateverTheirCase)
{
    for (const char *w : {"select", "ORDER", "Group", "rowid", "_ROWID_", "oid", "year", "Date", "count"})
        EXPECT_TRUE(isReservedWord(QString::fromLatin1(w))) << w;
    // "Years" shows that whole words are compared, not beginnings.
    for (const char *w : {"S1", "BDS01", "DEMO", "", "Years"})
        EXPECT_FALSE(isReservedWord(QString::fromLatin1(w))) << w;
}
