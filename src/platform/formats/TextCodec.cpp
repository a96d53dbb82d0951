// Windows-1252 tables and the exchange-text encoding rule.
#include "platform/formats/TextCodec.h"
#include "platform/formats/DriverSupport.h"
#include <QRegularExpression>
#include <algorithm>

namespace vorn::formats {

namespace {

// 0x80..0x9F; the unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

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
    for (qsizetype i = 0; i < b.size(); i += 2) {
        const uchar lo = little ? p[i] : p[i + 1], hi = little ? p[i + 1] : p[i];
        if (lo == 0 && hi == 0)
            return false;
        zeroHigh += hi == 0;
        zeroLow += lo == 0;
        const char16_t u = char16_t((hi << 8) | lo);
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

QString decodeExchangeText(QByteArrayView bytes, const QString &path)
{
    const std::optional<TextEncoding> enc = detectTextFileEncoding(bytes);
    if (!enc)
        raise(err::ExternalFormat,
              QStringLiteral("%1 is in no text encoding VORN reads: it holds zero bytes but is not UTF-16. Save it "
                             "as UTF-8, Unicode (UTF-16) or ANSI text.")
                  .arg(path.isEmpty() ? QStringLiteral("The text")
                                      : QStringLiteral("'%1'").arg(detail::nativePath(path))));
    if (*enc == TextEncoding::Cp1252) {
        if (const qsizetype at = firstNonUtf8(bytes); at >= 0) {
            const QByteArrayView before = bytes.first(at);
            const qsizetype lineStart = std::max(before.lastIndexOf('\n'), before.lastIndexOf('\r')) + 1;
            const qsizetype line = before.count('\n') + before.count('\r') - before.count("\r\n") + 1;
            raise(err::ExternalFormat,
                  QStringLiteral("%1 is not UTF-8 text: line %2 holds the byte 0x%3 at byte %4 of the line, which "
                                 "is no UTF-8 character. Its code page (Windows-1250, 1251, 1252 ...) cannot be told "
                                 "from its bytes: save it as UTF-8 or Unicode text and import it again.")
                      .arg(path.isEmpty() ? QStringLiteral("The text")
                                          : QStringLiteral("'%1'").arg(detail::nativePath(path)))
                      .arg(line)
                      .arg(uchar(bytes[at]), 2, 16, QLatin1Char('0'))
                      .arg(at - lineStart + 1));
        }
    }
    return decodeText(bytes, *enc);
}

QStringList textLines(const QString &text)
{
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

TextEncoding chooseEncoding(QStringView text)
{
    return isAsciiText(text) ? TextEncoding::Cp1252 : TextEncoding::Utf8;
}

TextEncoding chooseEncoding(const QStringList &texts)
{
    for (const QString &t : texts)
        if (!isAsciiText(t))
            return TextEncoding::Utf8;
    return TextEncoding::Cp1252;
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp1252: return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8: return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: return QStringLiteral("UTF-16");
    case TextEncoding::Cp1250: return QStringLiteral("Windows-1250");
    case TextEncoding::Cp1251: return QStringLiteral("Windows-1251");
    case TextEncoding::Cp437: return QStringLiteral("IBM 437");
    case TextEncoding::Cp850: return QStringLiteral("IBM 850");
    case TextEncoding::Cp852: return QStringLiteral("IBM 852");
    case TextEncoding::Cp866: return QStringLiteral("IBM 866");
    }
    return {};
}

qsizetype firstUnheld(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 || isUtf16(encoding))
        return -1;
    const char16_t *high = codePageHighHalf(encoding);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            continue;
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

// dBase language driver ids; the first of each code page is the one written.
constexpr LanguageId kLanguageIds[] = {
    {0x57, TextEncoding::Cp1252}, {0x03, TextEncoding::Cp1252}, {0x58, TextEncoding::Cp1252},
    {0x59, TextEncoding::Cp1252}, {0xC8, TextEncoding::Cp1250}, {0xC9, TextEncoding::Cp1251},
    {0x01, TextEncoding::Cp437},  {0x02, TextEncoding::Cp850},  {0x64, TextEncoding::Cp852},
    {0x65, TextEncoding::Cp866},  {0x26, TextEncoding::Cp866},
};

} // namespace

std::optional<TextEncoding> dbfLanguageEncoding(uint8_t languageId)
{
    for (const LanguageId &l : kLanguageIds)
        if (l.id == languageId)
            return l.encoding;
    return std::nullopt;
}

uint8_t dbfLanguageId(TextEncoding encoding)
{
    for (const LanguageId &l : kLanguageIds)
        if (l.encoding == encoding)
            return l.id;
    return 0;
}

std::optional<TextEncoding> cpgEncoding(QByteArrayView text)
{
    QByteArray cp = text.trimmed().toByteArray().toUpper();
    if (cp == "UTF-8" || cp == "UTF8" || cp == "65001")
        return TextEncoding::Utf8;
    for (const char *prefix : {"ANSI ", "OEM ", "WINDOWS-", "CP", "IBM"})
        if (cp.startsWith(prefix))
            cp = cp.mid(qstrlen(prefix)).trimmed();
    const struct {
        const char *number;
        TextEncoding encoding;
    } pages[] = {{"1252", TextEncoding::Cp1252}, {"1250", TextEncoding::Cp1250}, {"1251", TextEncoding::Cp1251},
                 {"437", TextEncoding::Cp437},   {"850", TextEncoding::Cp850},   {"852", TextEncoding::Cp852},
                 {"866", TextEncoding::Cp866}};
    for (const auto &p : pages)
        if (cp == p.number)
            return p.encoding;
    return std::nullopt;
}

QByteArray cpgText(TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return "UTF-8";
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
