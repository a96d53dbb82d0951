// The block readers of the constant tables over small setup files: tables, counts, Empty and raised errors.
#include "setup/StpBlockReaders.h"
#include "platform/value/VbError.h"
#include "TestDirs.h"
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using vorn::FnReadStpBlock;
using vorn::LoadOAIGD;
using vorn::LoadPanel;
using vorn::LoadStdLifeExp;

namespace {

// The 27-hyphen line closes both [OAIGD] and [PANEL 4], and only an exact match counts: the cases
// below show that with a blank before it, it is taken as a row in [OAIGD] and leaves panel 4
// Empty. The string with one hyphen more stands under the [OAIGD] header and must never act as an
// end, so the two must not be swapped or trimmed to one length.
const QString k27 = QStringLiteral("---------------------------");
const QString k28 = QStringLiteral("----------------------------");

// The first cell carries the panel and the row, so panelRows(2) starts with "2.0|0.1|0.2|0.3|0.4".
// A reader that returned another panel's rows, or the right rows in another order, would therefore
// fail the comparison with panelTable.
QStringList panelRows(int k)
{
    QStringList rows;
    for (int r = 0; r < 5; ++r)
        rows << QStringLiteral("%1.%2|0.1|0.2|0.3|0.4").arg(k).arg(r);
    return rows;
}

// Panels 0 to 3 are closed by the header of the next panel, while panel 4 has no successor and
// needs the 27-hyphen line appended here. Without that line LoadPanel gives Empty for panel 4.
QStringList allPanels()
{
    QStringList l;
    for (int k = 0; k < 5; ++k)
        l << QStringLiteral("[PANEL %1]").arg(k) << panelRows(k);
    l << k27;
    return l;
}

// Makes a block of rows + 3 lines: header, 28 hyphens, the rows, then the end line. With 36 rows
// that is 39 lines, so mid(0, 38) in the cases cuts off just the end line. Passing another end
// lets a case try a line that is nearly the right one.
QStringList oaigd(int rows, const QString &end = k27)
{
    QStringList l{QStringLiteral("[OAIGD]"), k28};
    const char fam[] = {'W', 'S', 'N', 'E'};
    // Nine ages, 45 to 85, go under each letter: i = 10 gives S and 50. 36 rows use up all four
    // letters, and the modulo keeps the index inside fam for a 37th row, which repeats W at 45.
    for (int i = 0; i < rows; ++i)
        l << QStringLiteral("%1|%2|-1.5|40|9").arg(QLatin1Char(fam[(i / 9) % 4])).arg(45 + 5 * (i % 9));
    l << end;
    return l;
}

// The readers answer through one Variant, so a caller has to tell these outcomes apart: a table,
// the number of rows or lines read when the block does not have the expected size (0 when its
// header is absent), Empty when a panel's closing line is not found, or a raised VbError.
enum class Want { Table, Count, Empty, Error };

// One setup file with the outcome expected from one reader. The trailing members have defaults, so
// a case lists only what it needs, but the order is fixed: a table case must give number as 0 to
// reach rows, and an error case must give {} for rows to reach says.
struct Case {
    const char *name;
    QStringList lines;
    std::function<vb::Variant(const QString &)> read;
    Want want;
    // Read for Count and Error only.
    int number = 0;                     // count or error number
    // Left empty in a Table case, it reduces the check to "an array came back", as in the 36-row
    // [OAIGD] case.
    std::vector<QStringList> rows = {}; // expected table, by rows
    // When null, the error is checked by its number alone.
    const char *says = nullptr;         // an error's text, naming the file, line and block
};

// Binds the header now and takes the path later, because the file is written only when the case
// runs. The header is copied into a QString held by the lambda, so the reader does not depend on
// the pointer passed in.
auto lifeTable(const char *header)
{
    return [h = QString::fromLatin1(header)](const QString &p) { return LoadStdLifeExp(p, h); };
}
auto panel(int k)
{
    return [k](const QString &p) { return LoadPanel(k, p); };
}
auto oaigdReader()
{
    return [](const QString &p) { return LoadOAIGD(p); };
}

// Splits the same strings that go into the file, so the expected cells are text such as "0.1",
// never numbers.
std::vector<QStringList> panelTable(int k)
{
    std::vector<QStringList> t;
    for (const QString &r : panelRows(k))
        t.push_back(r.split(QLatin1Char('|')));
    return t;
}

// Returns void because the ASSERT macros return from the function they stand in. A failed one ends
// only this helper, and the loop over the cases goes on. The shape is asserted before any cell is
// read, so a table of the wrong size is reported instead of being indexed out of range.
void expectTable(const vb::Variant &v, const std::vector<QStringList> &rows)
{
    ASSERT_TRUE(v.isArray()) << v.debugText().toStdString();
    const vb::VArray &a = v.array();
    ASSERT_EQ(a.rank(), 2);
    // ubound is the last index and the rows start at 0, hence the + 1: five expected rows need an
    // ubound of 4.
    ASSERT_EQ(a.ubound(1) + 1, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        ASSERT_EQ(a.ubound(2) + 1, rows[size_t(r)].size()) << "row " << r;
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            EXPECT_TRUE(a(r, c).sameAs(vb::Variant(rows[size_t(r)].at(c))))
                << "cell " << r << "," << c << ": " << a(r, c).debugText().toStdString();
    }
}

} // namespace

// Each case writes its lines as a whole setup file, reads it with one reader and compares the
// Variant or the raised error.
TEST(StpBlockReaders, CasesOfTheSetupFileGrammar)
{
    const QString tav = QStringLiteral("[Standard Life Table-TAV]");
    std::vector<Case> cases = {
        {"life table: a short [EXM]: is refused naming both counts",
         {tav, "[BAI]:0|1|5|", "[EXM]:70|69", "[EXF]:72|71|67"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         vb::err::InvalidCall,
         {},
         "The setup file 'Vorn.stp', line 3 (block [Standard Life Table-TAV]): [EXM]: gives 2 values for the 3 ages "
         "of [BAI]:; each age takes one value."},
        {"life table: a long [EXF]: is refused naming both counts",
         {tav, "[BAI]:0|1|5|", "[EXM]:70|69|60", "[EXF]:72|71|67|60"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         vb::err::InvalidCall,
         {},
         "The setup file 'Vorn.stp', line 4 (block [Standard Life Table-TAV]): [EXF]: gives 4 values for the 3 ages "
         "of [BAI]:; each age takes one value."},
        {"life table: a trailing \"|\" ends a row as it ends the ages",
         {tav, "[BAI]:0|1|5", "[EXM]:70|69|60|", "[EXF]:72|71|67"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Table,
         0,
         {{"0", "72", "70"}, {"1", "71", "69"}, {"5", "67", "60"}}},
        {"life table: two lines then an empty line gives the count 2",
         {tav, "[BAI]:0|1|5", "[EXM]:70|69|60", "", "[EXF]:1|2|3"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Count,
         2},
        {"life table: header absent gives 0",
         {"[Standard Life Table-ZEV]", "[BAI]:0|1", "[EXM]:1|2", "[EXF]:1|2"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Count,
         0},
        {"life table: header in small letters between blanks, prefixes in any case",
         {"  [standard life table-tav]  ", "[bai]:0|1", "[Exf]:80|79", "[EXM]:75|74"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Table,
         0,
         {{"0", "80", "75"}, {"1", "79", "74"}}},
        {"life table: cells are kept untrimmed",
         {tav, "[BAI]: 0 | 1", "[EXM]: 70|69 ", "[EXF]:72 |71"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Table,
         0,
         {{" 0 ", "72 ", " 70"}, {" 1", "71", "69 "}}},
        {"life table: [EXF]: before [BAI]: is a type mismatch",
         {tav, "[EXF]:72|71", "[BAI]:0|1", "[EXM]:70|69"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         vb::err::TypeMismatch,
         {},
         "The setup file 'Vorn.stp', line 2 (block [Standard Life Table-TAV]): [EXF]: comes before the ages ([BAI]:), "
         "which it needs."},
        {"life table: [BAI]: without ages is a type mismatch",
         {tav, "[BAI]:", "[EXM]:70|69", "[EXF]:72|71"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         vb::err::TypeMismatch,
         {},
         "The setup file 'Vorn.stp', line 2 (block [Standard Life Table-TAV]): [BAI]: gives no ages."},
        {"life table: a single age without \"|\" is an invalid argument",
         {tav, "[BAI]:0", "[EXM]:70|", "[EXF]:72|"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         vb::err::InvalidCall,
         {},
         "The setup file 'Vorn.stp', line 2 (block [Standard Life Table-TAV]): \"0\" is not a row of cells separated "
         "by \"|\"."},
        {"life table: fewer than three lines after the header reads past the end",
         {tav, "[BAI]:0|1", "[EXM]:70|69"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Error,
         62,
         {},
         "The setup file 'Vorn.stp' ends at line 3, in the middle of a block: the rest of the block is missing (input "
         "past end of file)."},
        {"life table: an unknown prefix counts as a line but is not recognised",
         {tav, "[BAI]:0|1", "[EXP]:70|69", "[EXF]:72|71"},
         lifeTable(vorn::kHdrLifeTableTAV),
         Want::Count,
         2},

        {"[OAIGD]: 36 rows give the table", oaigd(36), oaigdReader(), Want::Table, 0},
        {"[OAIGD]: 35 rows give the count", oaigd(35), oaigdReader(), Want::Count, 35},
        {"[OAIGD]: 37 rows give the count", oaigd(37), oaigdReader(), Want::Count, 37},
        {"[OAIGD]: a 27-hyphen end between blanks is taken as a row and fails",
         oaigd(36, QStringLiteral(" ") + k27 + QStringLiteral(" ")) << k27, oaigdReader(), Want::Error,
         vb::err::InvalidCall},
        {"[OAIGD]: the header twice gives the count of both blocks", oaigd(36) + oaigd(36), oaigdReader(), Want::Count,
         72},
        {"[OAIGD]: block missing gives 0", allPanels(), oaigdReader(), Want::Count, 0},
        {"[OAIGD]: no end line reads past the end of the file", oaigd(36).mid(0, 38), oaigdReader(), Want::Error, 62},

        {"panel: all five read, each its own rows", allPanels(), panel(2), Want::Table, 0, panelTable(2)},
        {"panel: a lower-case header between blanks is that header",
         QStringList{"[PANEL 1]"} << panelRows(1) << "  [panel 2]  " << panelRows(2) << "[PANEL 3]", panel(2),
         Want::Table, 0, panelTable(2)},
        {"panel: four rows give the count 4", QStringList{"[PANEL 0]"} << panelRows(0).mid(0, 4) << "[PANEL 1]",
         panel(0), Want::Count, 4},
        {"panel: six rows give the count 6",
         QStringList{"[PANEL 0]"} << panelRows(0) << "9|9|9|9|9"
                                  << "[PANEL 1]",
         panel(0), Want::Count, 6},
        {"panel: a trailing \"|\" gives the same row",
         QStringList{"[PANEL 0]", "0.0|0.1|0.2|0.3|0.4|"} << panelRows(0).mid(1) << "[PANEL 1]",
         panel(0),
         Want::Table,
         0,
         {{"0.0", "0.1", "0.2", "0.3", "0.4"},
          {"0.1", "0.1", "0.2", "0.3", "0.4"},
          {"0.2", "0.1", "0.2", "0.3", "0.4"},
          {"0.3", "0.1", "0.2", "0.3", "0.4"},
          {"0.4", "0.1", "0.2", "0.3", "0.4"}}},
        {"panel: a row of four cells after five is dropped but counted",
         QStringList{"[PANEL 0]"} << panelRows(0).mid(0, 2) << "1|2|3|4" << panelRows(0).mid(3) << "[PANEL 1]",
         panel(0),
         Want::Table,
         0,
         {panelTable(0)[0], panelTable(0)[1], panelTable(0)[3], panelTable(0)[4]}},
        {"panel: an empty line between rows is skipped and not counted",
         QStringList{"[PANEL 0]"} << panelRows(0).mid(0, 2) << "" << panelRows(0).mid(2) << "[PANEL 1]", panel(0),
         Want::Table, 0, panelTable(0)},
        {"panel 0 is Empty without a [PANEL 1] line", QStringList{"[PANEL 0]"} << panelRows(0) << k27, panel(0),
         Want::Empty},
        {"panel 4 is Empty without an exact 27-hyphen line",
         QStringList{"[PANEL 4]"} << panelRows(4) << (QStringLiteral(" ") + k27), panel(4), Want::Empty},
        {"panel 4 reads again on every 27-hyphen line (here the [OAIGD] end too) with the same result",
         oaigd(36) + allPanels(), panel(4), Want::Table, 0, panelTable(4)},
        {"panel 4: a 28-hyphen line never ends the block", QStringList{"[PANEL 4]"} << panelRows(4) << k28 << k27,
         panel(4), Want::Error, vb::err::InvalidCall},
        {"panel: the header twice gives the count of both blocks",
         QStringList{"[PANEL 0]"} << panelRows(0) << "[PANEL 1]"
                                  << "[PANEL 0]" << panelRows(0) << "[PANEL 1]",
         panel(0), Want::Count, 10},
        {"panel: a row without \"|\" is an invalid argument",
         QStringList{"[PANEL 0]", "0.5"} << "[PANEL 1]",
         panel(0),
         Want::Error,
         vb::err::InvalidCall,
         {},
         "The setup file 'Vorn.stp', line 2 (block [PANEL 0]): \"0.5\" is not a row of cells separated by \"|\"."},
    };

    auto dir = vorntest::makeTempDir();
    // The name matters, since the expected messages quote 'Vorn.stp'.
    const QString path = QDir(dir->path()).filePath(QStringLiteral("Vorn.stp"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so none depends on the one before. The added "\r\n"
        // ends the last line too; files whose last line has no line end are tested in
        // LineEndsAndMissingFile.
        ASSERT_TRUE(vorntest::writeTextFile(path, (c.lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8()));
        try {
            const vb::Variant v = c.read(path);
            switch (c.want) {
            case Want::Table:
                if (c.rows.empty())
                    EXPECT_TRUE(v.isArray()) << v.debugText().toStdString();
                else
                    expectTable(v, c.rows);
                break;
            case Want::Count:
                // The count is expected as a 16-bit integer Variant, so the cast belongs to the
                // comparison.
                EXPECT_TRUE(v.sameAs(vb::Variant(int16_t(c.number)))) << v.debugText().toStdString();
                break;
            case Want::Empty: EXPECT_TRUE(v.isEmpty()) << v.debugText().toStdString(); break;
            // A non-fatal failure, so the remaining cases still run.
            case Want::Error: ADD_FAILURE() << "no error raised; got " << v.debugText().toStdString(); break;
            }
        } catch (const vb::VbError &e) {
            // Also catches an error raised in a case that wanted a value, and the streamed text
            // then shows what was raised.
            EXPECT_EQ(c.want, Want::Error) << "raised " << e.number() << " " << e.description().toStdString();
            EXPECT_EQ(e.number(), c.number);
            if (c.says) {
                // The whole text is compared, not just its start, so a change to the wording, the
                // line number or the block name in a reader's message must be made here as well.
                EXPECT_EQ(e.description(), QString::fromUtf8(c.says));
            }
        }
    }
}

TEST(StpBlockReaders, LineEndsAndMissingFile)
{
    // The missing file is tested first, while nothing has yet been written to the new directory;
    // the loop further down creates the file.
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("Vorn.stp"));
    try {
        // The result is dropped because only the raised error matters: a missing file must not
        // pass for a missing block, which gives 0.
        LoadOAIGD(path);
        ADD_FAILURE() << "a missing setup file must raise";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), vb::err::FileNotFound);
    }
    // LF only, CR only, and a last line without its line end read the same as CR LF.
    const QStringList lines = QStringList{"[PANEL 0]"} << panelRows(0) << "[PANEL 1]";
    for (const QString &sep : {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n")}) {
        // join puts separators between lines only, so [PANEL 1] ends the file without a line end.
        // It must still be recognised, since it closes panel 0 and LoadPanel would otherwise give
        // Empty.
        ASSERT_TRUE(vorntest::writeTextFile(path, lines.join(sep).toUtf8()));
        EXPECT_TRUE(LoadPanel(0, path).isArray());
    }
}

TEST(StpBlockReaders, ShippedSetupFileHoldsEveryConstantTable)
{
    const QString path = vorntest::shippedSetupFile();
    const vb::Variant o = LoadOAIGD(path);
    ASSERT_TRUE(o.isArray());
    // Upper bounds of 35 and 4 mean 36 rows of 5 cells, the only row count for which the cases
    // above get a table from [OAIGD].
    EXPECT_EQ(o.array().ubound(1), 35);
    EXPECT_EQ(o.array().ubound(2), 4);
    for (const char *h : {vorn::kHdrLifeTableTAV, vorn::kHdrLifeTableZEV}) {
        SCOPED_TRACE(h);
        const vb::Variant t = LoadStdLifeExp(path, QString::fromLatin1(h));
        ASSERT_TRUE(t.isArray());
        EXPECT_EQ(t.array().ubound(1), 100); // ages 0..100
        EXPECT_EQ(t.array().ubound(2), 2);
        EXPECT_TRUE(t.array()(100, 0).sameAs(vb::Variant("100")));
    }
    // Sprague panels: every row sums to 0.2, the split group's column to 1, every other column to 0.
    const int splitColumn[5] = {0, 1, 2, 4, 3};
    // For panels 3 and 4 the expected column is not the panel's own number: panel 3 has its sum of
    // 1 in column 4, and panel 4 in column 3. Row and column sums agree on the total, 5 × 0.2 = 1.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const vb::Variant p = LoadPanel(k, path);
        ASSERT_TRUE(p.isArray());
        const vb::VArray &a = p.array();
        for (int r = 0; r < 5; ++r) {
            double sum = 0;
            for (int c = 0; c < 5; ++c)
                sum += a(r, c).toDouble();
            // The cells are decimal fractions added as doubles, so the sums are compared with a
            // tolerance.
            EXPECT_NEAR(sum, 0.2, 1e-9);
        }
        for (int c = 0; c < 5; ++c) {
            double sum = 0;
            for (int r = 0; r < 5; ++r)
                sum += a(r, c).toDouble();
            EXPECT_NEAR(sum, c == splitColumn[k] ? 1.0 : 0.0, 1e-9) << "column " << c;
        }
    }
    // The shipped file has no user table, so the reader gives the count 0, as for any absent
    // header.
    EXPECT_TRUE(LoadStdLifeExp(path, QString::fromLatin1(vorn::kHdrLifeTableUser)).sameAs(vb::Variant(int16_t(0))));
}
