// The Windows-1252 codec, the exchange-text encoding rule, and safe saving.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include "platform/files/SafeSave.h"
#include "ScriptedUi.h"
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/TextCodec.h"
#include <QDir>
#include <QStringEncoder>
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
        {"\xEF\xBB\xBFZo\xC3\xAB", TextEncoding::Utf8, QStringLiteral("Zoë")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(detectEncoding(c.bytes), c.enc) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decodeExchangeText(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(chooseEncoding(QStringLiteral("plain")), TextEncoding::Cp1252);
    EXPECT_EQ(chooseEncoding(QStringLiteral("Zoë €")), TextEncoding::Utf8);
    EXPECT_EQ(chooseEncoding(QStringList{QStringLiteral("a"), QStringLiteral("Łódź")}), TextEncoding::Utf8);
}

// 8-bit text that is not UTF-8 is read in the code page the person chooses from the list, each choice showing the
// first line outside ASCII as it would read; the choice serves the session's next file; Cancel reads nothing, and
// so does a run with nobody to ask.
TEST(ExchangeText, TheCodePageTheBytesCannotTellIsAskedOnceForTheSession)
{
    forgetCodePage();
    vorntest::ScriptedUi ui;
    const QByteArray polish = "A01;plain\r\nA02;Gru\x9Flica p\xB3uc\r\n";
    ui.prompter.answerChoice(QStringLiteral("Windows-1250"), QStringLiteral("'/data/pl.txt' is not UTF-8 text"));
    EXPECT_EQ(decodeExchangeText(polish, QStringLiteral("/data/pl.txt")),
              QStringLiteral("A01;plain\r\nA02;Gruźlica płuc\r\n"));
    ASSERT_EQ(ui.prompter.boxes().size(), 1u);
    const QStringList items = ui.prompter.boxes()[0].items;
    QStringList names;
    for (const QString &i : items)
        names << i.section(QLatin1Char(':'), 0, 0);
    QStringList expected{encodingName(desktopCodePage())};
    for (const char *n :
         {"Windows-1252", "Windows-1250", "Windows-1251", "Windows-1253", "IBM 437", "IBM 850", "IBM 852", "IBM 866"})
        if (!expected.contains(QLatin1String(n)))
            expected << QLatin1String(n);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(items.contains(QStringLiteral("Windows-1250:  A02;Gruźlica płuc")));
    EXPECT_TRUE(items.contains(QStringLiteral("Windows-1252:  A02;Gru\u0178lica p\u00B3uc")));
    // The next file of the session is read in the same page without a question.
    EXPECT_EQ(decodeExchangeText("\xA3\xF3"
                                 "d\x9F",
                                 QStringLiteral("/data/pl2.txt")),
              QStringLiteral("Łódź"));
    EXPECT_EQ(ui.prompter.boxes().size(), 1u);

    forgetCodePage();
    ui.prompter.cancelChoice();
    EXPECT_EQ(formatstest::errorText([&] { (void)decodeExchangeText(polish, QStringLiteral("/data/pl.txt")); }),
              QStringLiteral("'/data/pl.txt' was not read: no code page was chosen for it. Nothing was imported."));
    EXPECT_EQ(sessionCodePage(), std::nullopt);
    // Text a code page may hold but UTF-8 cannot is never taken for UTF-8 (an overlong form, a surrogate).
    for (const QByteArray &b : {QByteArray("\xC0\x80"), QByteArray("ok\n\xED\xA0\x80")}) {
        ui.prompter.answerChoice(QStringLiteral("IBM 437"));
        EXPECT_EQ(decodeExchangeText(b), decodeText(b, TextEncoding::Cp437));
        forgetCodePage();
    }
    EXPECT_EQ(ui.prompter.boxes().size(), 4u);
}

// UTF-16 that would not be written back the same is refused naming the place: an odd byte count (the last byte
// was dropped), half of a surrogate pair, a byte-order mark repeated.
TEST(ExchangeText, Utf16ThatWouldChangeWhenWrittenBackIsRefusedNamingThePlace)
{
    auto le = [](const QString &t) { return QByteArray(QStringEncoder(QStringConverter::Utf16LE)(t)); };
    const struct {
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"\xFF\xFE" + le(QStringLiteral("1;a\r\n")) + "2", "UTF-16 text of an odd number of bytes (13)"},
        {"\xFF\xFE" + le(QStringLiteral("1;a\r\n2;b")) + QByteArray("\x3D\xD8", 2) + le(QStringLiteral("c")),
         "line 2 holds half of a character pair (0xd83d) without its second half at character 4"},
        {"\xFF\xFE" + le(QStringLiteral("1;a\r\n")) + QByteArray("\x00\xDC", 2),
         "line 2 holds half of a character pair (0xdc00) without its first half at character 1"},
        {"\xFF\xFE\xFF\xFE" + le(QStringLiteral("1;a\r\n")),
         "line 1 holds a second byte-order mark (U+FEFF) at character 1"},
        {"\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(QStringLiteral("x\uFEFFy"))),
         "line 1 holds a second byte-order mark (U+FEFF) at character 2"},
    };
    for (const auto &c : cases) {
        const QString text = formatstest::errorText([&] {
            (void)decodeExchangeText(c.bytes, QStringLiteral("/d/u.txt"));
        });
        EXPECT_TRUE(text.contains(QStringLiteral("'/d/u.txt' is")) && text.contains(QLatin1String(c.says)))
            << text.toStdString();
    }
    EXPECT_EQ(decodeExchangeText("\xFF\xFE" + le(QStringLiteral("a\U0001F600b"))), QStringLiteral("a\U0001F600b"));
    EXPECT_TRUE(formatstest::errorText([&] {
                    (void)decodeExchangeText(QByteArray("a\0\0\0b\0\0\0", 8));
                }).contains(QStringLiteral("Save it as UTF-8 or Unicode (UTF-16) text")));
    EXPECT_FALSE(formatstest::errorText([&] {
                     (void)decodeExchangeText(QByteArray("a\0\0\0b\0\0\0", 8));
                 }).contains(QStringLiteral("ANSI")));
}

// Each 8-bit code page decodes and encodes its own bytes and names the first character it cannot hold.
TEST(ExchangeText, CodePagesReadAndWriteTheirOwnBytes)
{
    const struct {
        TextEncoding enc;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {TextEncoding::Cp1250,
         "Gru\x9flica p\xb3uc, \xa3\xf3"
         "d\x9f",
         QStringLiteral("Gruźlica płuc, Łódź")},
        {TextEncoding::Cp1251, "\xd2\xf3\xe1\xe5\xf0\xea\xf3\xeb\xb8\xe7", QStringLiteral("Туберкулёз")},
        {TextEncoding::Cp437, "C\x93te d'Ivoire \x82 \x81 \x87 \xa4", QStringLiteral("Côte d'Ivoire é ü ç ñ")},
        {TextEncoding::Cp1252, "Zo\xEB \x80", QStringLiteral("Zoë €")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeText(c.bytes, c.enc), c.text) << encodingName(c.enc).toStdString();
        EXPECT_EQ(encodeText(c.text, c.enc), c.bytes) << encodingName(c.enc).toStdString();
        EXPECT_EQ(firstUnheld(c.text, c.enc), -1) << encodingName(c.enc).toStdString();
    }
    EXPECT_EQ(firstUnheld(QStringLiteral("Łódź"), TextEncoding::Cp437), 0);
    EXPECT_EQ(firstUnheld(QStringLiteral("ab€"), TextEncoding::Cp437), 2);
    EXPECT_EQ(dbfLanguageEncoding(0xC8), TextEncoding::Cp1250);
    EXPECT_EQ(dbfLanguageEncoding(0xC9), TextEncoding::Cp1251);
    EXPECT_EQ(dbfLanguageEncoding(0x57), TextEncoding::Cp1252);
    // The whole language-driver table: Greek, Turkish, Baltic, the DOS pages, the Mac pages.
    EXPECT_EQ(dbfLanguageEncoding(0xCB), TextEncoding::Cp1253);
    EXPECT_EQ(decodeText("\xC1\xE8\xDE\xED\xE1", *dbfLanguageEncoding(0xCB)), QStringLiteral("Αθήνα"));
    EXPECT_EQ(decodeText("\x80\xE0", *dbfLanguageEncoding(0x6A)), QStringLiteral("Αω"));
    EXPECT_EQ(decodeText("\xDD\xFE", *dbfLanguageEncoding(0xCA)), QStringLiteral("İş"));
    EXPECT_EQ(encodeText(QStringLiteral("Αθήνα"), TextEncoding::Cp1253), QByteArray("\xC1\xE8\xDE\xED\xE1"));
    EXPECT_EQ(firstUnheld(QStringLiteral("Αθ Ж"), TextEncoding::Cp1253), 3);
    EXPECT_EQ(dbfLanguageEncoding(0x00), std::nullopt);
    EXPECT_EQ(cpgEncoding("1253"), TextEncoding::Cp1253);
    EXPECT_EQ(cpgEncoding("ANSI 1251\r\n"), TextEncoding::Cp1251);
    EXPECT_EQ(cpgEncoding("utf-8"), TextEncoding::Utf8);
    EXPECT_EQ(cpgText(TextEncoding::Cp1250), QByteArray("1250"));
}

// UTF-16 is found by its mark or, without one, by where its zero bytes lie; many zero bytes in no UTF-16 pattern
// are refused in words, never read as Windows-1252 text full of NULs.
TEST(ExchangeText, Utf16WithOrWithoutItsMarkAndZeroBytesThatAreNot)
{
    auto le = [](const QString &t) { return QByteArray(QStringEncoder(QStringConverter::Utf16LE)(t)); };
    auto be = [](const QString &t) { return QByteArray(QStringEncoder(QStringConverter::Utf16BE)(t)); };
    const QString plain = QStringLiteral("7;Seven\r\n8;Eight\r\n");
    // Mostly letters of other scripts, whose low bytes are zero now and then ("一" is 4E00).
    const QString cjk = QStringLiteral("一;二;三\r\n百;千\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<TextEncoding> enc;
        QString text;
    };
    const Case cases[] = {
        {"LE without a mark", le(plain), TextEncoding::Utf16LE, plain},
        {"BE without a mark", be(plain), TextEncoding::Utf16BE, plain},
        {"LE with its mark", "\xFF\xFE" + le(plain), TextEncoding::Utf16LE, plain},
        {"BE with its mark", "\xFE\xFF" + be(plain), TextEncoding::Utf16BE, plain},
        {"other scripts, LE", le(cjk), TextEncoding::Utf16LE, cjk},
        {"other scripts, BE", be(cjk), TextEncoding::Utf16BE, cjk},
        {"a letter beyond the BMP", le(QStringLiteral("a\U0001F600b")), TextEncoding::Utf16LE,
         QStringLiteral("a\U0001F600b")},
        {"text without zero bytes is not UTF-16", plain.toUtf8(), TextEncoding::Cp1252, plain},
        // A stray NUL in 8-bit text stays, for the import's line checks to name.
        {"a stray NUL", QByteArray("1;A\r\n2;B\0c\r\n", 12), TextEncoding::Cp1252,
         QStringLiteral("1;A\r\n2;B") + QChar(0) + QStringLiteral("c\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectTextFileEncoding(c.bytes), c.enc);
        EXPECT_EQ(decodeExchangeText(c.bytes), c.text);
    }
    const QByteArray notText[] = {
        le(plain).chopped(1),                              // half a character at the end
        QByteArray("7;\0\0Seven\r\n", 11),                 // a NUL character
        QByteArray("\0\0\x02\0\x06\x04\x06\0", 8),         // a worksheet's first record
        le(QStringLiteral("a")) + be(QStringLiteral("b")), // zero bytes on both sides alike
        QByteArray("a\0\0\xD8"
                   "b\0",
                   6), // a surrogate without its pair
    };
    for (const QByteArray &b : notText) {
        SCOPED_TRACE(b.toHex().toStdString());
        EXPECT_EQ(detectTextFileEncoding(b), std::nullopt);
        EXPECT_TRUE(formatstest::errorText([&] {
                        decodeExchangeText(b, QStringLiteral("/data/odd.txt"));
                    }).contains(QStringLiteral("'/data/odd.txt' is in no text encoding VORN reads")));
    }
    EXPECT_EQ(textLines(QStringLiteral("a\r\nb\rc\nd\r\n")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(encodeText(QStringLiteral("Ł;1\r\n"), TextEncoding::Utf16LE), le(QStringLiteral("Ł;1\r\n")));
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
