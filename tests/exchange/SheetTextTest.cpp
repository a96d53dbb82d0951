// The sheet-text reader: one separator per file, found from its first line; a file mixing them is refused.
#include "exchange/SheetText.h"
#include "platform/value/VbError.h"
#include <gtest/gtest.h>

namespace vorn::exchange {
namespace {

// A case expects either records with their line numbers or a refusal. The loop runs the same
// checks on both kinds, so the side that does not apply stays empty.
struct Case {
    const char *what;
    const char *text;
    std::vector<QStringList> records; // empty: refused
    std::vector<int> lineNos;
    const char *refusal; // a part of the refusal
};

TEST(SheetText, TheFirstLineNamesTheSeparatorAndAFileMixingThemIsRefusedNamingTheLine)
{
    const std::vector<Case> cases = {
        {"semicolons", "B1;2000;0\r\n\r\nB1;2000;5\r\n", {{"B1", "2000", "0"}, {"B1", "2000", "5"}}, {1, 3}, ""},
        {"tabs, blanks kept out", "B1\t 2000 \t\tx\n", {{"B1", "2000", "", "x"}}, {1}, ""},
        {"a quoted tab in a ; file", "\"a\tb\";1\n", {{"a\tb", "1"}}, {1}, ""},
        {"a quoted ; in a tab file", "\"a;b\"\t1\n", {{"a;b", "1"}}, {1}, ""},
        {"a label holding ; beside tabs", "B1\t1\nx; y\t2\n", {{"B1", "1"}, {"x; y", "2"}}, {1, 2}, ""},
        {"a line of separators only", "B1\t1\n\t\t\nB2\t2\n", {{"B1", "1"}, {"B2", "2"}}, {1, 3}, ""},
        {"both on the first line", "\nB1;2000\t0\n", {}, {}, "separated by tabs and by \";\" (line 2)"},
        {"; after tabs", "B1\t1\nB2\t2\nB3;3\n", {}, {}, "separated by tabs and by \";\" (line 3)"},
        {"a tab after ;", "B1;1\nB2\t2\n", {}, {}, "separated by \";\" and by tabs (line 2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const SheetText s = readSheetText(QString::fromUtf8(c.text), QStringLiteral("sheet.csv"));
            // Reached only when the text was accepted, so a case that expects a refusal fails
            // here.
            EXPECT_STREQ(c.refusal, "");
            EXPECT_EQ(s.records, c.records);
            EXPECT_EQ(s.lineNos, c.lineNos);
            EXPECT_TRUE(s.note.isEmpty());
        } catch (const vb::VbError &e) {
            EXPECT_EQ(e.number(), 62);
            // Needed beside the next check: every text contains the empty string, so a refusal of
            // a case meant to be read would otherwise pass.
            EXPECT_NE(QString(c.refusal), "");
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("sheet.csv"));
        }
    }
}

TEST(SheetText, TheDecimalCommasOfATabSeparatedFileAreRead)
{
    // In a tab-separated file "0,0331906859256667" comes back as "0.0331906859256667" and the
    // quoted "1,5" as "1.5", while "A, B" is no number and keeps its comma. The note has to report
    // the change.
    const SheetText s = readSheetText(QStringLiteral("B1\t0,0331906859256667\t12\nB2\t\"1,5\"\tA, B\n"),
                                      QStringLiteral("rates.txt"));
    EXPECT_EQ(s.records, (std::vector<QStringList>{{"B1", "0.0331906859256667", "12"}, {"B2", "1.5", "A, B"}}));
    EXPECT_TRUE(s.note.contains("were read as the decimal sign")) << s.note.toStdString();
}

} // namespace
} // namespace vorn::exchange
