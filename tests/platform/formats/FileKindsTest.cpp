// The registry of file kinds is the drivers' own word: its endings are their filters', each driver accepts the
// names the registry gives it, and the dialogs and refusals list the same kinds.
#include "platform/formats/DriverSupport.h"
#include "platform/formats/FileKinds.h"
#include <gtest/gtest.h>

using namespace vorn::formats;

TEST(FileKinds, TheRegistryIsBuiltFromTheDriversFilters)
{
    QStringList readPairs, writePairs;
    for (Kind k : exchangeKinds()) {
        const ExchangeDriver &d = driverOf(k);
        EXPECT_EQ(d.kind(), k);
        readPairs << d.readNameFilter();
        if (d.capabilities() & Capability::Write)
            writePairs << d.nameFilter();
        for (Use use : {Use::Read, Use::Write})
            for (const QString &ending : kindEndings(k, use)) {
                // Any letter case, blanks around the name: the same kind, and its driver takes the name.
                const QString name = "  Some.Name" + ending.toUpper() + " ";
                EXPECT_EQ(kindOfPath(name, use), k) << name.toStdString();
                EXPECT_TRUE(d.supportsFile("/nonexistent/x" + ending)) << ending.toStdString();
                EXPECT_TRUE(detail::hasFilterEnding(name, use == Use::Read ? d.readNameFilter() : d.nameFilter()));
            }
    }
    EXPECT_EQ(exchangeFileFilter(Use::Read), readPairs.join('|'));
    EXPECT_EQ(exchangeFileFilter(Use::Write), writePairs.join('|'));

    // Access's newer files are read as a database and written by no kind; a spreadsheet's ".csv" is read as text
    // and VORN writes ".txt"; an unknown ending is no kind.
    EXPECT_EQ(kindOfPath("a.accdb", Use::Read), Kind::Database);
    EXPECT_FALSE(kindOfPath("a.accdb", Use::Write));
    EXPECT_EQ(kindOfPath("a.CSV", Use::Read), Kind::Text);
    EXPECT_FALSE(kindOfPath("a.csv", Use::Write));
    EXPECT_FALSE(kindOfPath("a.ods"));
    EXPECT_EQ(withEnding("weights", Kind::Dbf), "weights.dbf");
    EXPECT_EQ(withEnding("weights.DBF", Kind::Dbf), "weights.DBF");

    EXPECT_EQ(kindRefusal("a.accdb", Use::Write),
              "'a.accdb' is not a kind of file VORN writes: choose a name ending in .wk1, .xls, .mdb, .dbf or .txt.");
    EXPECT_EQ(kindRefusal("a.ods", Use::Read), "'a.ods' is not a kind of file VORN reads: choose a name ending in "
                                               ".wk1, .xls, .mdb, .accdb, .dbf, .txt or .csv.");
}
