// The code pages and the exchange-text rule: read UTF-16 when it is UTF-16 and UTF-8 when valid, and other text
// in the code page the person chooses (its code page cannot be told from its bytes); write ASCII or UTF-8.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn::formats {

// Cp1252 also stands for plain ASCII, which every encoding here writes the same way. The pages after Cp866 are
// those dBase language drivers name; they are read and written through Qt's ICU converters.
enum class TextEncoding {
    Cp1252,
    Utf8,
    Utf16LE,
    Utf16BE,
    Cp1250,
    Cp1251,
    Cp437,
    Cp850,
    Cp852,
    Cp866,
    Cp1253,
    Cp1254,
    Cp1255,
    Cp1256,
    Cp1257,
    Cp874,
    Cp737,
    Cp857,
    Cp860,
    Cp861,
    Cp863,
    Cp865,
    Cp932,
    Cp936,
    Cp949,
    Cp950,
    MacRoman,
    MacCyrillic,
    MacLatin2,
    MacGreek
};

// The characters of bytes 0x80-0xFF of an 8-bit code page with a table of its own (null for the others).
const char16_t *codePageHighHalf(TextEncoding encoding);
// The ICU converter's name of a code page read through ICU (null for the others).
const char *icuCodePageName(TextEncoding encoding);
// "Windows-1250", "IBM 437", "UTF-8" ...
QString encodingName(TextEncoding encoding);
// The first character of text the encoding cannot hold, or -1 when it holds them all (UTF-8 and UTF-16 hold all).
qsizetype firstUnheld(QStringView text, TextEncoding encoding);
// The code page a dBase header's language driver byte names (0x57 Windows-1252, 0xC8 Windows-1250, 0xC9
// Windows-1251, 0x01 IBM 437 ...), and the byte of a code page (0 for UTF-8, which has none).
std::optional<TextEncoding> dbfLanguageEncoding(uint8_t languageId);
uint8_t dbfLanguageId(TextEncoding encoding);
// The code page a ".cpg" file beside a dBase table names ("UTF-8", "1251", "ANSI 1250", "CP437" ...).
std::optional<TextEncoding> cpgEncoding(QByteArrayView text);
// What a ".cpg" file says of the encoding ("UTF-8", "1250").
QByteArray cpgText(TextEncoding encoding);

// Windows-1252 differs from Latin-1 in 0x80-0x9F; its five unassigned bytes there decode to the C1 controls of the
// same value, as Windows does, so decoding never fails and encoding a decoded text gives the bytes back.
QString decodeCp1252(QByteArrayView bytes);
bool fitsCp1252(QStringView text);
// Characters without a Windows-1252 byte become '?'; callers check fitsCp1252 first where that matters.
QByteArray encodeCp1252(QStringView text);

bool isValidUtf8(QByteArrayView bytes);
// Where the bytes stop being UTF-8 (the first byte of the first sequence that is not), or -1 when they are.
qsizetype firstNonUtf8(QByteArrayView bytes);
bool isAscii(QByteArrayView bytes);

// Reading the texts of a binary file's cells: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
TextEncoding detectEncoding(QByteArrayView bytes);
// A leading byte-order mark is dropped (UTF-8 and UTF-16).
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// The encoding of a whole text file: UTF-16 after its byte-order mark; UTF-16 without one when it is made of
// whole byte pairs, none of them two zero bytes, and its zero bytes lie mostly on one side of the pairs, for at
// least a quarter of them (the high byte of every Latin letter, digit, separator and line end: "Unicode text"
// saved without a mark); otherwise as
// detectEncoding, a stray zero byte kept as a NUL character. Nothing when more than one byte in eight is a zero
// byte in no such pattern: no text encoding that is read.
std::optional<TextEncoding> detectTextFileEncoding(QByteArrayView bytes);
// Every text import reads its file through this: the text in the encoding detectTextFileEncoding finds, and 8-bit
// text that is not UTF-8 in the code page the person chooses (askCodePage): a Polish or Russian desktop's text
// would read as Windows-1252 letters that were never typed. Error 3274 naming the file (path, when given) when
// there is no encoding, when no code page is chosen, and for UTF-16 that would not come back the same when
// written (an odd byte count, half a surrogate pair, a second byte-order mark), naming the place.
QString decodeExchangeText(QByteArrayView bytes, const QString &path = QString());
// The encoding decodeExchangeText read the bytes in (the code page asked, for 8-bit text that is not UTF-8).
TextEncoding exchangeTextEncoding(QByteArrayView bytes, const QString &path = QString());

// A text's lines: CR LF, CR or LF end a line, and the end of the last line opens no line.
QStringList textLines(const QString &text);

// Writing: ASCII when every character is, otherwise UTF-8, which every reader of the text roads takes back.
TextEncoding chooseEncoding(QStringView text);
TextEncoding chooseEncoding(const QStringList &texts);
// UTF-16 is written without a byte-order mark (text added to a file that has one).
QByteArray encodeText(QStringView text, TextEncoding encoding);

} // namespace vorn::formats
