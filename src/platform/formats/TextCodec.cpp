// Windows-1252 tables and the exchange-text encoding rule.
#include "platform/formats/TextCodec.h"
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/DriverSupport.h"
#include <QRegularExpression>
#include <algorithm>

namespace vorn::formats {

// The pages read through ICU (CodePages.cpp).
QString decodeIcu(QByteArrayView bytes, TextEncoding encoding);
// The flag unheld may be null: encodeText passes null because it only wants the bytes, while
// firstUnheld passes a flag, discards the bytes and reads the flag to learn whether the character
// has a place in the page.
QByteArray encodeIcu(QStringView text, TextEncoding encoding, bool *unheld);

namespace {

// 0x80..0x9F; the unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The reverse of the decoding table: the byte for one UTF-16 unit, or -1 when there is none.
// U+20AC is found at index 0 and gives 0x80, U+0081 at index 1 gives 0x81, but U+0080 gives -1,
// since byte 0x80 is taken by U+20AC. A surrogate half also gives -1.
int cp1252Byte(char16_t c)
{
    // These two ranges have the same value as byte and as character, so the table is searched only
    // for what lies outside them.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

// One byte gives exactly one character, so the result is sized once and filled by index. Only 0x80
// to 0x9F goes through kHigh: byte 0x80 becomes U+20AC, byte 0xE9 stays U+00E9.
QString decodeCp1252(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

bool fitsCp1252(QStringView text)
{
    for (QChar c : text)
        if (cp1252Byte(c.unicode()) < 0)
            return false;
    return true;
}

// The output has one byte per UTF-16 unit, so a character outside the basic plane, which takes two
// units, comes out as two question marks.
QByteArray encodeCp1252(QStringView text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp1252Byte(text[i].unicode());
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return firstNonUtf8(bytes) < 0;
}

// Walks the bytes sequence by sequence, rebuilding each code point to check its range. E2 82 AC
// starts with 0x02, becomes 0x82 after the second byte and 0x20AC after the third, and is
// accepted. On failure the result is the index of the lead byte, not of the byte that broke the
// sequence.
qsizetype firstNonUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        // Starting at 0xC2 already shuts out two-byte overlong forms, which is why the range test
        // after the loop looks only at lengths 3 and 4. A lone continuation byte, 0xC0, 0xC1 and
        // anything above 0xF4 fall through to the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else
            return i;
        // A sequence cut off by the end of the data is refused here, before the loop below would
        // read past it.
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return -1;
}

// ASCII is reported as Cp1252, although it is valid UTF-8 too. A Cp1252 result therefore covers
// both plain ASCII and 8-bit text that is not UTF-8, and exchangeTextEncoding has to call isAscii
// again to tell them apart.
TextEncoding detectEncoding(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return TextEncoding::Cp1252;
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
}

namespace {

bool isUtf16(TextEncoding e)
{
    return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE;
}

// Expects the byte-order mark to be gone already. An odd last byte is dropped without notice, so
// checkUtf16 tests the byte count before it decodes.
QString decodeUtf16(QByteArrayView body, bool little)
{
    const auto *p = reinterpret_cast<const uchar *>(body.data());
    QString text(body.size() / 2, Qt::Uninitialized);
    QChar *d = text.data();
    for (qsizetype i = 0; i + 1 < body.size(); i += 2)
        d[i / 2] = QChar(little ? char16_t(p[i] | (p[i + 1] << 8)) : char16_t((p[i] << 8) | p[i + 1]));
    return text;
}

// Bytes without a mark read as UTF-16 in this order: whole pairs, no NUL character, surrogates in pairs, at least
// one character in four with a zero high byte (letters, digits, separators, line ends) and more of them than with a
// zero low byte (text in the other order, or a binary file, shows the opposite or neither; a stray NUL too few).
bool looksLikeUtf16(QByteArrayView b, bool little)
{
    if (b.isEmpty() || b.size() % 2 != 0)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(b.data());
    qsizetype zeroHigh = 0, zeroLow = 0;
    bool wantLow = false;
    // For the bytes 48 00 69 00 read as little-endian, both high bytes are zero: zeroHigh is 2,
    // zeroLow is 0, and 2 * 4 >= 2 holds. Read as big-endian the counts swap and the test fails,
    // so no input can pass in both orders.
    for (qsizetype i = 0; i < b.size(); i += 2) {
        const uchar lo = little ? p[i] : p[i + 1], hi = little ? p[i + 1] : p[i];
        if (lo == 0 && hi == 0)
            return false;
        zeroHigh += hi == 0;
        zeroLow += lo == 0;
        const char16_t u = char16_t((hi << 8) | lo);
        // wantLow is set while the previous unit was a high surrogate. A low one must come exactly
        // then, and a text that ends with wantLow still set is refused as well.
        if (QChar::isLowSurrogate(u)) {
            if (!wantLow)
                return false;
            wantLow = false;
        } else {
            if (wantLow)
                return false;
            wantLow = QChar::isHighSurrogate(u);
        }
    }
    return !wantLow && zeroHigh > zeroLow && zeroHigh * 4 >= b.size() / 2;
}

} // namespace

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    // Cp1252 and any page with neither an ICU name nor a table leave the switch and are decoded as
    // Windows-1252 at the end. ICU is asked before the table, and encodeText and firstUnheld keep
    // the same order, so reading, checking and writing agree on the converter.
    switch (encoding) {
    case TextEncoding::Utf8:
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        return QString::fromUtf8(bytes);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool little = encoding == TextEncoding::Utf16LE;
        if (bytes.startsWith(little ? "\xFF\xFE" : "\xFE\xFF"))
            bytes = bytes.sliced(2);
        return decodeUtf16(bytes, little);
    }
    case TextEncoding::Cp1252: break;
    default:
        if (icuCodePageName(encoding))
            return decodeIcu(bytes, encoding);
        if (const char16_t *high = codePageHighHalf(encoding)) {
            QString out(bytes.size(), Qt::Uninitialized);
            QChar *d = out.data();
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                d[i] = b < 0x80 ? QChar(char16_t(b)) : QChar(high[b - 0x80]);
            }
            return out;
        }
    }
    return decodeCp1252(bytes);
}

// The order of the tests matters: a mark decides at once, and without zero bytes the guess about
// unmarked UTF-16 is skipped, so such a text gets an encoding in every case. Nothing is returned
// only for data with zero bytes. In 16 bytes, two zero bytes still pass on to detectEncoding (2 *
// 8 is not above 16), while three give no encoding.
std::optional<TextEncoding> detectTextFileEncoding(QByteArrayView bytes)
{
    // Spreadsheets save "Unicode text" as UTF-16, with a byte-order mark or, from some programs, without one.
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    if (!bytes.contains('\0'))
        return detectEncoding(bytes);
    if (looksLikeUtf16(bytes, true))
        return TextEncoding::Utf16LE;
    if (looksLikeUtf16(bytes, false))
        return TextEncoding::Utf16BE;
    // A stray NUL in 8-bit text is left for the reader's own line checks to name; so many zero bytes are a wider
    // encoding (UTF-32, say) that no import reads.
    if (bytes.count('\0') * 8 > bytes.size())
        return std::nullopt;
    return detectEncoding(bytes);
}

namespace {

QString fileNamed(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("The text") : QStringLiteral("'%1'").arg(detail::nativePath(path));
}

// The line (from 1) and the character in it (from 1) of text's character at.
std::pair<qsizetype, qsizetype> placeOf(QStringView text, qsizetype at)
{
    const QStringView before = text.first(at);
    qsizetype line = 1, lineStart = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QChar c = before[i];
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n')))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, at - lineStart + 1};
}

// UTF-16 text is read only when writing it back gives the same text: whole byte pairs, surrogates in pairs, one
// byte-order mark at most, at the start.
void checkUtf16(QByteArrayView bytes, TextEncoding enc, const QString &path)
{
    if (bytes.size() % 2 != 0)
        raise(err::ExternalFormat,
              QStringLiteral("%1 is UTF-16 text of an odd number of bytes (%2): its last character is cut off after "
                             "byte %2. Save it again as Unicode text and import it again.")
                  .arg(fileNamed(path))
                  .arg(bytes.size()));
    // decodeText has removed a leading mark by now, so any U+FEFF still in the text counts as a
    // second one, even at index 0.
    const QString text = decodeText(bytes, enc);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        QString what;
        if (u == 0xFEFF)
            what = QStringLiteral("a second byte-order mark (U+FEFF)");
        else if (QChar::isHighSurrogate(u) && !(i + 1 < text.size() && text[i + 1].isLowSurrogate()))
            what = QStringLiteral("half of a character pair (0x%1) without its second half")
                       .arg(int(u), 4, 16, QLatin1Char('0'));
        else if (QChar::isLowSurrogate(u) && !(i > 0 && text[i - 1].isHighSurrogate()))
            what = QStringLiteral("half of a character pair (0x%1) without its first half")
                       .arg(int(u), 4, 16, QLatin1Char('0'));
        if (what.isEmpty())
            continue;
        const auto [line, col] = placeOf(text, i);
        raise(err::ExternalFormat,
              QStringLiteral("%1 is not sound UTF-16 text: line %2 holds %3 at character %4 of the line, which "
                             "would not be written back the same. Save it again as Unicode or UTF-8 text and import "
                             "it again.")
                  .arg(fileNamed(path))
                  .arg(line)
                  .arg(what)
                  .arg(col));
    }
}

} // namespace

// The checks run before any text is handed out: no encoding raises, UTF-16 is tested for a
// faithful round trip, and only 8-bit text with bytes from 0x80 up leads to askCodePage. Plain
// ASCII returns Cp1252 without a question, as its bytes mean the same in that page.
TextEncoding exchangeTextEncoding(QByteArrayView bytes, const QString &path)
{
    const std::optional<TextEncoding> enc = detectTextFileEncoding(bytes);
    if (!enc)
        raise(err::ExternalFormat,
              QStringLiteral("%1 is in no text encoding VORN reads: it holds zero bytes but is not UTF-16 (UTF-32 "
                             "text, say, or a file of another kind). Save it as UTF-8 or Unicode (UTF-16) text and "
                             "import it again.")
                  .arg(fileNamed(path)));
    if (isUtf16(*enc))
        checkUtf16(bytes, *enc, path);
    if (*enc == TextEncoding::Cp1252 && !isAscii(bytes))
        return askCodePage(firstLineOutsideAscii(bytes), path);
    return *enc;
}

QString decodeExchangeText(QByteArrayView bytes, const QString &path)
{
    return decodeText(bytes, exchangeTextEncoding(bytes, path));
}

// Splits at each line end and then drops one empty last piece. Text a LF LF b LF gives a, an empty
// line and b; empty text gives no lines; a lone LF gives one empty line. Blank lines inside the
// text are kept, unlike in TextDriver::parse.
QStringList textLines(const QString &text)
{
    // CR LF has to come first in the alternation: with a single CR ahead of it, each CR LF would
    // count as two line ends and add an empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line opens no line
    return lines;
}

namespace {

bool isAsciiText(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

// Cp1252 here means ASCII: it is returned only when no character is above 0x7F, so the bytes
// written are valid UTF-8 as well.
TextEncoding chooseEncoding(QStringView text)
{
    return isAsciiText(text) ? TextEncoding::Cp1252 : TextEncoding::Utf8;
}

// One encoding is chosen for the whole list, so a single text outside ASCII turns them all to
// UTF-8.
TextEncoding chooseEncoding(const QStringList &texts)
{
    for (const QString &t : texts)
        if (!isAsciiText(t))
            return TextEncoding::Utf8;
    return TextEncoding::Cp1252;
}

// The result is an index in UTF-16 units. Each kind of page is tested with the lookup its encoder
// uses, so -1 means encodeText would put no question mark in for a missing character of a table
// page or Windows-1252.
qsizetype firstUnheld(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 || isUtf16(encoding))
        return -1;
    if (icuCodePageName(encoding)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 0x80)
                continue;
            // A surrogate pair is handed over whole, because neither half is a character by
            // itself. When the pair fails, the index of its first half is returned; when it
            // passes, i skips the second half.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bool unheld = false;
            encodeIcu(text.sliced(i, n), encoding, &unheld);
            if (unheld)
                return i;
            i += n - 1;
        }
        return -1;
    }
    const char16_t *high = codePageHighHalf(encoding);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        // Without a table the page is treated as Windows-1252, the same fallback encodeText has.
        if (!high) {
            if (cp1252Byte(c) < 0)
                return i;
            continue;
        }
        if (std::find(high, high + 128, c) == high + 128)
            return i;
    }
    return -1;
}

namespace {

struct LanguageId {
    uint8_t id;
    TextEncoding encoding;
};

// dBase language driver ids, the whole table the dBase and Visual FoxPro drivers knew (those of the Kamenicky and
// Mazovia pages, which no converter here reads, are left out: those files are asked); the first of each code page
// is the one written.
constexpr LanguageId kLanguageIds[] = {
    {0x57, TextEncoding::Cp1252},    {0x03, TextEncoding::Cp1252},   {0x58, TextEncoding::Cp1252},
    {0x59, TextEncoding::Cp1252},    {0xC8, TextEncoding::Cp1250},   {0xC9, TextEncoding::Cp1251},
    {0x01, TextEncoding::Cp437},     {0x02, TextEncoding::Cp850},    {0x64, TextEncoding::Cp852},
    {0x65, TextEncoding::Cp866},     {0x26, TextEncoding::Cp866},    {0xCB, TextEncoding::Cp1253},
    {0xCA, TextEncoding::Cp1254},    {0xCC, TextEncoding::Cp1257},   {0x7D, TextEncoding::Cp1255},
    {0x7E, TextEncoding::Cp1256},    {0x6A, TextEncoding::Cp737},    {0x86, TextEncoding::Cp737},
    {0x6B, TextEncoding::Cp857},     {0x88, TextEncoding::Cp857},    {0x24, TextEncoding::Cp860},
    {0x67, TextEncoding::Cp861},     {0x6C, TextEncoding::Cp863},    {0x1C, TextEncoding::Cp863},
    {0x66, TextEncoding::Cp865},     {0x08, TextEncoding::Cp865},    {0x17, TextEncoding::Cp865},
    {0x7C, TextEncoding::Cp874},     {0x50, TextEncoding::Cp874},    {0x7B, TextEncoding::Cp932},
    {0x13, TextEncoding::Cp932},     {0x7A, TextEncoding::Cp936},    {0x4D, TextEncoding::Cp936},
    {0x79, TextEncoding::Cp949},     {0x4E, TextEncoding::Cp949},    {0x78, TextEncoding::Cp950},
    {0x4F, TextEncoding::Cp950},     {0x04, TextEncoding::MacRoman}, {0x96, TextEncoding::MacCyrillic},
    {0x97, TextEncoding::MacLatin2}, {0x98, TextEncoding::MacGreek}, {0x1F, TextEncoding::Cp852},
    {0x22, TextEncoding::Cp852},     {0x23, TextEncoding::Cp852},    {0x40, TextEncoding::Cp852},
    {0x87, TextEncoding::Cp852},     {0x09, TextEncoding::Cp437},    {0x0B, TextEncoding::Cp437},
    {0x0D, TextEncoding::Cp437},     {0x0F, TextEncoding::Cp437},    {0x11, TextEncoding::Cp437},
    {0x15, TextEncoding::Cp437},     {0x18, TextEncoding::Cp437},    {0x19, TextEncoding::Cp437},
    {0x1B, TextEncoding::Cp437},     {0x0A, TextEncoding::Cp850},    {0x0E, TextEncoding::Cp850},
    {0x10, TextEncoding::Cp850},     {0x12, TextEncoding::Cp850},    {0x14, TextEncoding::Cp850},
    {0x16, TextEncoding::Cp850},     {0x1A, TextEncoding::Cp850},    {0x1D, TextEncoding::Cp850},
    {0x25, TextEncoding::Cp850},     {0x37, TextEncoding::Cp850},
};

} // namespace

std::optional<TextEncoding> dbfLanguageEncoding(uint8_t languageId)
{
    for (const LanguageId &l : kLanguageIds)
        if (l.id == languageId)
            return l.encoding;
    return std::nullopt;
}

// Takes the first entry with this encoding, so the order of kLanguageIds decides what is written:
// Cp852 gives 0x64 although 0x1F and others read as Cp852 too. Moving entries changes the byte in
// new files. An encoding not in the table, such as UTF-8 or UTF-16, gives 0.
uint8_t dbfLanguageId(TextEncoding encoding)
{
    for (const LanguageId &l : kLanguageIds)
        if (l.encoding == encoding)
            return l.id;
    return 0;
}

// Reduces the text to the bare page name and compares it with what cpgText would write for each
// encoding. " cp1250 " is trimmed and raised to CP1250, loses CP and matches the 1250 of Cp1250.
// An unknown name gives nothing.
std::optional<TextEncoding> cpgEncoding(QByteArrayView text)
{
    QByteArray cp = text.trimmed().toByteArray().toUpper();
    if (cp == "UTF-8" || cp == "UTF8" || cp == "65001")
        return TextEncoding::Utf8;
    for (const char *prefix : {"ANSI ", "OEM ", "WINDOWS-", "CP", "IBM"})
        if (cp.startsWith(prefix))
            cp = cp.mid(qstrlen(prefix)).trimmed();
    // The loop relies on MacGreek being the last enumerator; a page added after it would not be
    // recognised here until the bound is moved. UTF-16 is left out, so it is never returned from a
    // .cpg text.
    for (int e = 0; e <= int(TextEncoding::MacGreek); ++e) {
        const auto encoding = TextEncoding(e);
        if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE && cpgText(encoding) == cp)
            return encoding;
    }
    return std::nullopt;
}

QByteArray cpgText(TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return "UTF-8";
    // Keeps what follows the last hyphen and then the last space of the display name: Windows-1250
    // gives 1250 and IBM 437 gives 437. Changing the wording in encodingName therefore changes
    // what is written to and recognised in .cpg files.
    return encodingName(encoding).section(QLatin1Char('-'), -1).section(QLatin1Char(' '), -1).toLatin1();
}

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    if (isUtf16(encoding)) {
        const bool little = encoding == TextEncoding::Utf16LE;
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            out[2 * i + (little ? 0 : 1)] = char(u & 0xFF);
            out[2 * i + (little ? 1 : 0)] = char(u >> 8);
        }
        return out;
    }
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    if (icuCodePageName(encoding))
        return encodeIcu(text, encoding, nullptr);
    // The position in the upper half gives the byte: a character found at index 5 is written as
    // 0x85. Characters below 0x80 skip the search, and one that is not in the table becomes a
    // question mark, so callers that must not lose text call firstUnheld first.
    if (const char16_t *high = codePageHighHalf(encoding)) {
        QByteArray out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char16_t *at = c < 0x80 ? nullptr : std::find(high, high + 128, c);
            out[i] = c < 0x80 ? char(c) : at == high + 128 ? '?' : char(0x80 + (at - high));
        }
        return out;
    }
    return encodeCp1252(text);
}

} // namespace vorn::formats
