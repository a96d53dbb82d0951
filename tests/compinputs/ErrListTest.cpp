/*
 * Checks how an error list keeps its entries in memory and mirrors them to a text log in a
 * temporary folder. The tests point a list at a folder, feed it through StoreError or a caught
 * step, then look at the stored array, the log read back from disk, or both. The folder is set
 * before the first store, because the log is written during that call.
 */
#include "compinputs/ErrList.h"
#include "TestDirs.h"
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QStringList logLines(const QString &path)
{
    const QString text = QString::fromLatin1(vorntest::readFileBytes(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting after a final CR LF leaves one empty last element, so "a\r\nb\r\n" gives a, b and
    // an empty string, which is checked and dropped.
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    return lines;
}

} // namespace

TEST(ErrList, EveryRecordAppendsTheWholeListUnderADateHeader)
{
    auto dir = vorntest::makeTempDir();
    ErrList list;
    list.setStatOutPath(dir->path()); // no trailing separator: the log still lands inside the folder
    EXPECT_EQ(list.logPath(), QDir(dir->path()).filePath("errorsrec.stp"));

    EXPECT_TRUE(list.StoreError(-6, "There is no population available for B01", "Build4DArrPopData"));
    EXPECT_TRUE(list.StoreError(13, "Type mismatch", "FnYLLF"));
    EXPECT_TRUE(list.StoreError(-1, "Invalid parameter value, r must be >=0 and <1", "FnlYLD"));

    const QStringList lines = logLines(list.logPath());
    const QRegularExpression header(QStringLiteral("^\\[Date : \\S.*   Time : \\S.*\\]$"));
    // Three stores write blocks of one, two and three entries, each under its own header: nine
    // lines, with headers at 0, 2 and 5. The assert stops the test before the fixed indexes below
    // could run past a short list.
    ASSERT_EQ(lines.size(), 3 + 1 + 2 + 3);
    for (int i : {0, 2, 5})
        EXPECT_TRUE(header.match(lines[i]).hasMatch()) << lines[i].toStdString();
    const QString first = QStringLiteral("       -6,There is no population available for B01,Build4DArrPopData");
    EXPECT_EQ(lines[1], first);
    EXPECT_EQ(lines[3], first);
    EXPECT_EQ(lines[4], QStringLiteral("       13,Type mismatch,FnYLLF"));
    EXPECT_EQ(lines[6], first);
    EXPECT_EQ(lines[8], QStringLiteral("       -1,Invalid parameter value, r must be >=0 and <1,FnlYLD"));

    const vb::VArray store = list.ArrErrStore();
    ASSERT_EQ(store.ubound(1), 2);
    ASSERT_EQ(store.ubound(2), 2);
    EXPECT_TRUE(store.at({0, 0}).sameAs(vb::Variant(-6)));
    EXPECT_EQ(store.at({2, 2}).toString(), QStringLiteral("FnlYLD"));
}

TEST(ErrList, NumberZeroAddsAnEmptyRow)
{
    auto dir = vorntest::makeTempDir();
    ErrList list;
    list.setStatOutPath(dir->path());
    list.StoreError(0, "ignored", "nobody");
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.ArrErrStore().at({0, 0}).isEmpty());
    EXPECT_TRUE(list.ArrErrStore().at({0, 1}).isEmpty());
    // The seven leading spaces stay even when the number is empty. value(1) yields an empty string
    // instead of failing if the log is too short.
    EXPECT_EQ(logLines(list.logPath()).value(1), QStringLiteral("       ,,"));
}

TEST(ErrList, AFailedLogWriteKeepsTheEntryAndDoesNotThrow)
{
    auto dir = vorntest::makeTempDir();
    ErrList list;
    list.setStatOutPath(QDir(dir->path()).filePath("missing-folder"));
    // Starts as true so that the false checked below must come from StoreError's return value.
    bool ok = true;
    EXPECT_NO_THROW(ok = list.StoreError(-4, "Invalid parameter value, C must be >0", "FnlYLD"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.logError().isEmpty());

    list.setStatOutPath(dir->path());
    EXPECT_TRUE(list.StoreError(-5, "x", "FnPYLD"));
    EXPECT_TRUE(list.logError().isEmpty());
    EXPECT_EQ(logLines(list.logPath()).size(), 3) << "the next block repeats the entry the failed one missed";
}

TEST(ErrList, RecordsWhatStepCatchesAndEmptiesOnRequest)
{
    auto dir = vorntest::makeTempDir();
    ErrList list;
    list.setStatOutPath(dir->path());
    // The exception ends inside vb::step, which returns false and files the place name in the
    // third column.
    EXPECT_FALSE(vb::step(
        &list, [] { throw vb::VbError(vb::err::DivisionByZero); }, "FnlYLD"));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.ArrErrStore().at({0, 1}).toString(), QStringLiteral("Division by zero"));
    EXPECT_EQ(list.ArrErrStore().at({0, 2}).toString(), QStringLiteral("FnlYLD"));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.ArrErrStore().isAllocated());
}
