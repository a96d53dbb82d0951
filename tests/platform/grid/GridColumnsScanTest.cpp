// A window that declares what its grids take gives each column's heading, width and rule in one table: no
// heading, width or rule of such a source names its column by a number of its own.
#include "SourceScan.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Where a source says what a grid takes: a contract declared, or the sheets' keys set on a grid.
bool declaresAGrid(const QString &code)
{
    static const QRegularExpression declares(QStringLiteral(R"(\bdeclare\(|GridContract|EpiGridKeys\()"));
    return declares.match(code).hasMatch();
}

// A heading (row 0), a width or a rule given to a column by its number.
QStringList columnsByNumber(const QString &rel, const QString &code)
{
    static const QRegularExpression byNumber(
        QStringLiteral(R"(setTextMatrix\(\s*0\s*,\s*\d+\s*,|setColWidth\(\s*\d+\s*,|\.column\(\s*\d+\s*,)"));
    QStringList found;
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (byNumber.match(lines[i]).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(lines[i].trimmed());
    return found;
}

} // namespace

TEST(GridColumns, WindowsDeclaringGridsGiveTheirColumnsAsOneTable)
{
    QStringList found;
    int declaring = 0;
    for (const vorntest::SourceFile &f : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        if (f.rel.startsWith(QLatin1String("platform/grid/")) || !declaresAGrid(f.code))
            continue;
        ++declaring;
        found << columnsByNumber(f.rel, f.code);
    }
    EXPECT_GT(declaring, 10) << "the scan finds the windows that declare grids";
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(GridColumns, TheScanFindsAColumnGivenByItsNumber)
{
    const QString planted = QStringLiteral("g.setTextMatrix(0, 2, heading);\nm.setColWidth(1, 900);\n"
                                           "c.column(3, rule);\nlayOutColumns(g, table);\ng.setTextMatrix(r, 2, x);\n");
    EXPECT_EQ(columnsByNumber(QStringLiteral("planted.cpp"), planted).size(), 3);
}
