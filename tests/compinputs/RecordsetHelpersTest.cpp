/*
 * Runs RecordsetToArray on a small database made in a temporary folder, once on a table with rows
 * and once on an empty one, checking the copied cells, the notice given and the state the
 * recordset is left in.
 */
#include "compinputs/RecordsetHelpers.h"
#include "TestErrors.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

using Recorder = vorntest::RecordingNotices;

} // namespace

TEST(RecordsetToArray, CopiesEveryRecordAndReportsAnEmptyRecordset)
{
    auto dir = vorntest::makeTempDir();
    db::Database d;
    d.create(QDir(dir->path()).filePath("study.mdb"));
    d.execute("CREATE TABLE T (Code TEXT, Amount DOUBLE)");
    d.execute("INSERT INTO T VALUES ('a', 1.5), ('b', NULL), ('c', 3)");
    d.execute("CREATE TABLE Empty (Code TEXT)");

    db::Recordset rs = d.openRecordset("SELECT Code, Amount FROM T ORDER BY Code");
    rs.moveNext(); // anywhere: the copy starts from the first record
    const vb::Variant a = RecordsetToArray(rs);
    ASSERT_TRUE(a.isArray());
    const vb::VArray &t = a.array();
    // Records run along the first dimension and fields along the second, both from 0: three rows
    // of two columns give 2 and 1.
    EXPECT_EQ(t.ubound(1), 2);
    EXPECT_EQ(t.ubound(2), 1);
    EXPECT_EQ(t.at({0, 0}).toString(), QStringLiteral("a"));
    EXPECT_EQ(t.at({0, 1}).toDouble(), 1.5);
    EXPECT_TRUE(t.at({1, 1}).isNull());
    EXPECT_EQ(t.at({2, 0}).toString(), QStringLiteral("c"));
    // The copy leaves the recordset past its last record but still open.
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.isOpen());

    Recorder r;
    db::Recordset none = d.openRecordset("Empty");
    // No records give Empty rather than an array, with one notice.
    EXPECT_TRUE(RecordsetToArray(none, &r).isEmpty());
    ASSERT_EQ(r.texts.size(), 1);
    EXPECT_TRUE(r.texts[0].startsWith(QStringLiteral("3021"))) << r.texts[0].toStdString();
    EXPECT_TRUE(none.isOpen());
}
