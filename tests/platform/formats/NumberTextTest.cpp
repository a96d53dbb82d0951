// The text of a number in an exchange file: the digits that give the value back, in the runtime's layout; and a
// dBase field made for a rate below a billionth keeps it.
#include "FormatsTestSupport.h"
#include "ScriptedUi.h"
#include "platform/formats/DecimalComma.h"
#include "platform/formats/DbfFormat.h"
#include "platform/formats/FieldInference.h"
#include "platform/formats/NumberText.h"
#include "platform/value/Runtime.h"
#include <QLocale>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::formats;

TEST(NumberText, EachNumberReadsBackAsItselfInTheRuntimesLayout)
{
    struct Case {
        vb::Variant value;
        const char *text;
    };
    // A Single must give its own shortest digits, "0.1" and not those of its widened Double, while
    // 0.1 + 0.2 needs all seventeen digits to differ from 0.3. Exponents have at least two digits;
    // Empty and Null give no text.
    const Case cases[] = {
        {vb::Variant(0.1f), "0.1"},
        {vb::Variant(0.12345679f), "0.12345679"},
        {vb::Variant(16777215.0f), "16777215"},
        {vb::Variant(1.0000001f), "1.0000001"},
        {vb::Variant(1.5e-9f), "1.5E-09"},
        {vb::Variant(3.4028235e38f), "3.4028235E+38"},
        {vb::Variant(-2.5f), "-2.5"},
        {vb::Variant(0.0f), "0"},
        {vb::Variant(0.1), "0.1"},
        {vb::Variant(0.1 + 0.2), "0.30000000000000004"},
        {vb::Variant(1.0 / 3.0), "0.3333333333333333"},
        {vb::Variant(1.23456789e-9), "1.23456789E-09"},
        {vb::Variant(1e15), "1E+15"},
        {vb::Variant(1234567890123456.0), "1234567890123456"},
        {vb::Variant(120.0), "120"},
        {vb::Variant(int16_t(-7)), "-7"},
        {vb::Variant(QStringLiteral("A01")), "A01"},
        {vb::Variant(), ""},
        {vb::Variant::null(), ""},
    };
    for (const Case &c : cases) {
        const QString t = exactText(c.value);
        EXPECT_EQ(t.toStdString(), c.text);
        if (c.value.type() == vb::VarType::Single) {
            // The text is parsed as a Double and then narrowed, because the Double 0.1 does not
            // equal 0.1f.
            EXPECT_EQ(float(QLocale::c().toDouble(t)), c.value.toSingle()) << c.text;
        }
        if (c.value.type() == vb::VarType::Double) {
            EXPECT_EQ(QLocale::c().toDouble(t), c.value.toDouble()) << c.text;
        }
    }
}

TEST(NumberText, ADbaseFieldMadeForItsColumnKeepsEveryRate)
{
    vb::VArray rows = vb::VArray::make2D(4, 2);
    const double rates[] = {1.23456789e-9, 1.0 / 3000.0, 4.5678901e-5, -2.5e-7};
    const float singles[] = {1.2345678e-9f, 0.12345679f, 2.7182817f, -0.00012345678f};
    for (int r = 0; r < 4; ++r) {
        rows(r, 0) = vb::Variant(rates[r]);
        rows(r, 1) = vb::Variant(singles[r]);
    }
    // Row 0 already holds values here, so inferFields is told there are no names and appendDbf
    // starts at row 0.
    const std::vector<FieldDef> fields = inferFields(rows, false);
    const QString path = QStringLiteral("rates.dbf");
    TextEncoding enc = TextEncoding::Cp1252;
    int written = 0;
    const QByteArray bytes = appendDbf(createDbf(fields, path), path, rows, 0, {0, 1}, enc, written, true);
    EXPECT_EQ(written, 4);
    const DbfTable back = readDbf(bytes, path);
    // The loop below reads rows 0 to 3, so a short table has to stop the test here.
    ASSERT_EQ(back.rows.ubound(1), 3);
    for (int r = 0; r < 4; ++r) {
        // The tolerance follows the size of the rate, about 1.2e-21 for the first one; a fixed
        // tolerance could let a tiny rate stored as 0 pass.
        EXPECT_NEAR(back.rows(r, 0).toDouble(), rates[r], std::fabs(rates[r]) * 1e-12) << r;
        // Narrowed to Single, the value must match exactly, so the field has to carry all the
        // digits a Single needs.
        EXPECT_EQ(float(back.rows(r, 1).toDouble()), singles[r]) << r;
    }
}

// Which commas are decimal signs: a value that shows it decides for the file; values that could group thousands
// are asked; labels keep their commas; a file mixing both kinds is left as it is, for each value to be refused.
TEST(DecimalCommas, TheFileShowsItOrThePersonIsAsked)
{
    vorntest::ScriptedUi ui;
    // In the first case "0,0331" can only be a decimal, which makes "1,234" in the other record
    // 1.234 without a question. In the fourth "0,5" and "2,345,678" contradict each other, so
    // neither changes.
    const struct {
        std::vector<QStringList> in;
        std::vector<QStringList> out;
        bool asked;
        const char *note;
    } cases[] = {
        {{{"B1", "0,0331", "Côte d'Ivoire, Zürich"}, {"B1", "1,234", "12"}},
         {{"B1", "0.0331", "Côte d'Ivoire, Zürich"}, {"B1", "1.234", "12"}},
         false,
         "were read as the decimal sign (\"0,0331\" as 0.0331)"},
        {{{"12,5", "-1,5E-3"}}, {{"12.5", "-1.5E-3"}}, false, "decimal sign"},
        {{{"1,234", "2,345,678"}}, {{"1234", "2345678"}}, true, "grouping thousands (\"1,234\" as 1234)"},
        {{{"0,5", "2,345,678"}}, {{"0,5", "2,345,678"}}, false, ""},
        {{{"1.5", "a,b"}}, {{"1.5", "a,b"}}, false, ""},
    };
    for (const auto &c : cases) {
        // The records are changed in place, so each case works on a copy.
        std::vector<QStringList> records = c.in;
        // The answer has to be ready before the call, which asks while it runs. No means the
        // commas group thousands, so "1,234" becomes 1234.
        if (c.asked)
            ui.prompter.answerMsg(vorn::ui::vbNo, QStringLiteral("as in \"1,234\""));
        const QString note = vorn::formats::readDecimalCommas(records, QStringLiteral("/d/x.txt"));
        EXPECT_EQ(records, c.out) << c.note;
        // Every string contains the empty one, so a case that expects no note checks for emptiness
        // instead.
        EXPECT_TRUE(QLatin1String(c.note).isEmpty() ? note.isEmpty() : note.contains(QString::fromUtf8(c.note)))
            << note.toStdString();
    }
    std::vector<QStringList> records{{"1,234"}};
    ui.prompter.answerMsg(vorn::ui::vbCancel);
    EXPECT_THROW(vorn::formats::readDecimalCommas(records, QStringLiteral("/d/x.txt")), vb::VbError);
    // Cancel throws before anything is changed: the caller still holds the text as it was read.
    EXPECT_EQ(records, (std::vector<QStringList>{{"1,234"}}));
}
