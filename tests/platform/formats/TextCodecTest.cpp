// The Windows-1252 codec, the exchange-text encoding rule, and safe saving.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include "platform/value/SafeSave.h"
#include "platform/formats/TextCodec.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn::formats;

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_TRUE(fitsCp1252(text));
    EXPECT_EQ(encodeCp1252(text), all);
    // The 32 places where Windows-1252 is not Latin-1: 27 letters and signs, 5 unassigned bytes kept as C1 controls.
    int differ = 0;
    for (int b = 0x80; b < 0xA0; ++b)
        differ += text[b].unicode() != b;
    EXPECT_EQ(differ, 27);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0x81], QChar(0x0081));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
}

TEST(Cp1252, CharactersOutsideAreFound)
{
    EXPECT_TRUE(fitsCp1252(QStringLiteral("Zoë € Œ — …")));
    EXPECT_FALSE(fitsCp1252(QStringLiteral("Łódź")));
    EXPECT_FALSE(fitsCp1252(QString(QChar(0x0080)))); // the C1 control U+0080 has no byte: 0x80 is the euro sign
    EXPECT_EQ(encodeCp1252(QStringLiteral("Ł")), QByteArray("?"));
}

TEST(ExchangeText, ReadRuleAndWriteRule)
{
    struct Case {
        QByteArray bytes;
        TextEncoding enc;
        QString text;
    };
    const Case cases[] = {
        {"plain", TextEncoding::Cp1252, QStringLiteral("plain")},
        {"Zo\xC3\xAB", TextEncoding::Utf8, QStringLiteral("Zoë")},
        {"Zo\xEB", TextEncoding::Cp1252, QStringLiteral("Zoë")},
        {"\xEF\xBB\xBFZo\xC3\xAB", TextEncoding::Utf8, QStringLiteral("Zoë")},
        {"\x80 5", TextEncoding::Cp1252, QStringLiteral("€ 5")},
        {"\xC0\x80", TextEncoding::Cp1252, QStringLiteral("À€")},             // overlong form: not UTF-8
        {"\xED\xA0\x80", TextEncoding::Cp1252, decodeCp1252("\xED\xA0\x80")}, // a surrogate: not UTF-8
    };
    for (const Case &c : cases) {
        EXPECT_EQ(detectEncoding(c.bytes), c.enc) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decodeExchangeText(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(chooseEncoding(QStringLiteral("Zoë €")), TextEncoding::Cp1252);
    EXPECT_EQ(encodeText(QStringLiteral("Zoë €"), TextEncoding::Cp1252), QByteArray("Zo\xEB \x80"));
    EXPECT_EQ(chooseEncoding(QStringList{QStringLiteral("a"), QStringLiteral("Łódź")}), TextEncoding::Utf8);
}

TEST(SaveFile, ReplacesWholeOrNotAtAll)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("f.txt");
    saveFile(path, "old");
    saveFile(path, "new content");
    EXPECT_EQ(formatstest::fileBytes(path), QByteArray("new content"));
    // A folder that does not exist: the error says so and no file appears.
    const QString bad = QDir(dir->path()).filePath("missing/f.txt");
    EXPECT_EQ(formatstest::errorNumber([&] { saveFile(bad, "x"); }), err::CannotOpenFile);
    EXPECT_FALSE(QFile::exists(bad));
    // A save that is never committed leaves the old content.
    {
        vb::SafeSave s(path);
        s.write("half");
    }
    EXPECT_EQ(formatstest::fileBytes(path), QByteArray("new content"));
}
