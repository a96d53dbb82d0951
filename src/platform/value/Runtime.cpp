/*
 * Converts between texts and Variant values and supplies string, pattern, rounding and date
 * functions with the old runtime's rules. Number texts go through two cursor-driven readers,
 * parseRadix after a leading '&' and parseDecimal otherwise. parseWhole demands that the reader
 * reaches the end of the text, which serves IsNumeric and textToDouble, while Val keeps whatever
 * leading number was read. The readers report failure as a Parse code, which the outer functions
 * turn into false, 0 or a thrown VbError.
 */
#include "platform/value/Runtime.h"
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace vb {

namespace {

enum class Parse { Ok, NotNumber, Overflow };

bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// "&H1F" / "&O17" / "&17": as the runtime reads them, up to 4 hex digits are a 16-bit Integer (so "&HFFFF" is -1)
// and up to 8 a 32-bit Long.
Parse parseRadix(const QString &s, qsizetype &pos, double &out)
{
    // Octal is the default, so "&17" needs no letter: 1 * 8 + 7 = 15. pos must stand on the '&',
    // which is skipped unchecked.
    int radix = 8;
    qsizetype i = pos + 1;
    if (i < s.size() && (s[i] == QLatin1Char('H') || s[i] == QLatin1Char('h'))) {
        radix = 16;
        ++i;
    } else if (i < s.size() && (s[i] == QLatin1Char('O') || s[i] == QLatin1Char('o'))) {
        ++i;
    }
    uint64_t v = 0;
    int digits = 0;
    for (; i < s.size(); ++i) {
        // The limit of 128 keeps out digits of other scripts, for which isDigit is also true. A
        // digit too big for the radix ends the number: "&O18" stops before the 8.
        const int d = s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0'
                      : (radix == 16 && s[i].toLower() >= QLatin1Char('a') && s[i].toLower() <= QLatin1Char('f'))
                          ? s[i].toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= radix)
            break;
        v = v * uint64_t(radix) + uint64_t(d);
        ++digits;
        if (v > 0xFFFFFFFFull)
            return Parse::Overflow;
    }
    pos = i;
    if (digits == 0) {
        out = 0;
        return Parse::NotNumber;
    }
    // The width follows from the value, not the digit count, so "&H0000FFFF" is -1 just like
    // "&HFFFF", while "&H10000" is 65536.
    if (v <= 0xFFFF)
        out = double(int16_t(uint16_t(v)));
    else
        out = double(int32_t(uint32_t(v)));
    return Parse::Ok;
}

// Reads sign, digits, '.', digits and an exponent (E or D) from ASCII text; `pos` ends after what was read.
Parse parseDecimal(const QString &s, qsizetype &pos, double &out)
{
    // Rebuilt as the ASCII form from_chars understands: it takes no leading '+' and knows no 'D'
    // exponent, so the plus is dropped and 'D' becomes 'e'.
    std::string t;
    qsizetype i = pos;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        if (s[i] == QLatin1Char('-'))
            t += '-';
        ++i;
    }
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-" are
    // not.
    int mant = 0;
    auto digit = [&](qsizetype k) { return k < s.size() && s[k].unicode() >= '0' && s[k].unicode() <= '9'; };
    while (digit(i)) {
        t += char(s[i].unicode());
        ++i;
        ++mant;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        t += '.';
        ++i;
        while (digit(i)) {
            t += char(s[i].unicode());
            ++i;
            ++mant;
        }
    }
    if (mant == 0) {
        out = 0;
        return Parse::NotNumber;
    }
    if (i < s.size() && (s[i].toLower() == QLatin1Char('e') || s[i].toLower() == QLatin1Char('d'))) {
        // The exponent is read on a second cursor and taken over only if it has a digit. For "1e+"
        // pos stays on the 'e': Val gives 1, but parseWhole refuses the text.
        qsizetype j = i + 1;
        std::string e = "e";
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) {
            e += char(s[j].unicode());
            ++j;
        }
        if (digit(j)) {
            while (digit(j)) {
                e += char(s[j].unicode());
                ++j;
            }
            t += e;
            i = j;
        }
    }
    pos = i;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), out);
    // from_chars reports too large and too small with the same code and leaves out unchanged, so
    // the exponent's sign decides: "1e-400" gives 0, "1e400" overflows.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0, overflow is the runtime's error 6.
        const std::string::size_type ep = t.find('e');
        if (ep != std::string::npos && t.compare(ep, 2, "e-") == 0) {
            out = 0;
            return Parse::Ok;
        }
        return Parse::Overflow;
    }
    if (!std::isfinite(out))
        return Parse::Overflow;
    return Parse::Ok;
}

// The reader must stop exactly at the end of the trimmed text, so "12 3" and an empty text are
// NotNumber. out may already hold the leading 12 by then, so callers must check the result before
// using it.
Parse parseWhole(const QString &text, double &out)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankChar(text[b]))
        ++b;
    while (e > b && isBlankChar(text[e - 1]))
        --e;
    const QString s = text.mid(b, e - b);
    qsizetype pos = 0;
    const Parse r = (!s.isEmpty() && s[0] == QLatin1Char('&')) ? parseRadix(s, pos, out) : parseDecimal(s, pos, out);
    if (r != Parse::Ok)
        return r;
    return pos == s.size() ? Parse::Ok : Parse::NotNumber;
}

} // namespace

bool parseNumber(const QString &s, double &out)
{
    return parseWhole(s, out) == Parse::Ok;
}

// Conversions throw the runtime's errors: overflowing texts are error 6, others 13.
double textToDouble(const QString &s)
{
    double d = 0;
    switch (parseWhole(s, d)) {
    case Parse::Ok: return d;
    case Parse::Overflow: throw VbError(err::Overflow);
    default: throw VbError(err::TypeMismatch);
    }
}

QString CStr(const Variant &v)
{
    return v.toString();
}

// Boolean, Date and error values return their plain text without the leading blank. Everything
// else becomes a number first: Empty gives " 0", and the text "abc" throws error 13 from
// textToDouble.
QString Str(const Variant &v)
{
    if (v.isNull())
        throw VbError(err::InvalidUseOfNull);
    if (v.type() == VarType::Boolean || v.type() == VarType::Date || v.isError())
        return v.toString();
    Variant n = v;
    if (v.isEmpty())
        n = Variant(int16_t(0));
    else if (v.isString())
        n = Variant(textToDouble(v.toString()));
    else if (!v.isNumberType())
        throw VbError(err::TypeMismatch);
    QString t = n.toString();
    // Str writes fractions below one without the leading zero (" .5", "-.25").
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char(' ') + t;
}

double Val(const QString &text)
{
    // Blanks go before reading starts, so digits on both sides of them join: "1 2 3 kg" is read as
    // "123kg" and gives 123.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    double out = 0;
    qsizetype pos = 0;
    const Parse r = (!s.isEmpty() && s[0] == QLatin1Char('&')) ? parseRadix(s, pos, out) : parseDecimal(s, pos, out);
    if (r == Parse::Overflow)
        throw VbError(err::Overflow);
    return r == Parse::Ok ? out : 0.0;
}

// A text whose number is out of range is not numeric, since parseNumber returns false for Overflow
// too. Null and Date take the default.
bool IsNumeric(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return true;
    case VarType::String: {
        double d = 0;
        return parseNumber(v.toString(), d);
    }
    default: return false;
    }
}

int16_t CInt(const Variant &v)
{
    return v.toInt();
}
int32_t CLng(const Variant &v)
{
    return v.toLong();
}
double CDbl(const Variant &v)
{
    return v.toDouble();
}
float CSng(const Variant &v)
{
    return v.toSingle();
}

double Int(double x)
{
    return std::floor(x);
}
double Fix(double x)
{
    return std::trunc(x);
}

namespace {

// Shared body of the cell versions of Int and Fix: f maps a double to a whole double, and the
// switch wraps the result in the type that belongs to the input.
template <typename F> Variant roundKeepingType(const Variant &v, F f)
{
    switch (v.type()) {
    case VarType::Null: return v;
    case VarType::Empty: return Variant(int16_t(0));
    case VarType::Boolean: return Variant(int16_t(v.toBool() ? -1 : 0));
    case VarType::Integer:
    case VarType::Long: return v;
    case VarType::Single: return Variant(float(f(double(v.toSingle()))));
    case VarType::Double: return Variant(f(v.toDouble()));
    // Currency is an integer scaled by 10000, so it is unscaled for f and scaled back: -2.5 is
    // held as -25000, Int makes it -3, and the result is held as -30000.
    case VarType::Currency: return Variant::currency(int64_t(f(double(v.toCurrencyScaled()) / 10000.0)) * 10000);
    case VarType::Date: return Variant::date(f(v.toDateSerial()));
    case VarType::String: return Variant(f(v.toDouble()));
    default: throw VbError(err::TypeMismatch);
    }
}

} // namespace

Variant Int(const Variant &v)
{
    return roundKeepingType(v, [](double x) { return std::floor(x); });
}
Variant Fix(const Variant &v)
{
    return roundKeepingType(v, [](double x) { return std::trunc(x); });
}

namespace {

qsizetype countLeadingBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return i;
}

qsizetype countTrailingBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[s.size() - 1 - i] == QLatin1Char(' '))
        ++i;
    return i;
}

} // namespace

QString LTrim(const QString &s)
{
    return s.mid(countLeadingBlanks(s));
}
QString RTrim(const QString &s)
{
    return s.left(s.size() - countTrailingBlanks(s));
}
QString Trim(const QString &s)
{
    return LTrim(RTrim(s));
}
QString UCase(const QString &s)
{
    return s.toUpper();
}
QString LCase(const QString &s)
{
    return s.toLower();
}

QString Left(const QString &s, int n)
{
    if (n < 0)
        throw VbError(err::InvalidCall);
    return s.left(n);
}

QString Right(const QString &s, int n)
{
    if (n < 0)
        throw VbError(err::InvalidCall);
    return s.right(n);
}

// Any negative length, not just the default -1, takes the rest of the text. A length past the end
// is cut there: Mid("abcdef", 5, 9) is "ef".
QString Mid(const QString &s, int start1, int length)
{
    if (start1 < 1)
        throw VbError(err::InvalidCall);
    if (start1 > s.size())
        return QString();
    return length < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, length);
}

namespace {

int inStr(const QString &s, const QString &find, int start1, Qt::CaseSensitivity cs)
{
    if (start1 < 1)
        throw VbError(err::InvalidCall);
    // Tested before the empty find text, so searching an empty text gives 0 even for "".
    if (s.isEmpty() || start1 > s.size())
        return 0;
    if (find.isEmpty())
        return start1;
    // indexOf gives -1 when nothing is found, so adding 1 yields the 0 for absent as well. "an" in
    // "banana" from 3 is searched from index 2, found at 3 and returned as 4.
    return int(s.indexOf(find, start1 - 1, cs)) + 1;
}

} // namespace

int InStr(const QString &s, const QString &find, int start1)
{
    return inStr(s, find, start1, Qt::CaseSensitive);
}
int InStrText(const QString &s, const QString &find, int start1)
{
    return inStr(s, find, start1, Qt::CaseInsensitive);
}

// ---- Like ----

namespace {

// One pattern element. It consumes one character of the text, except Star, which takes any number.
// c matters for Char alone, negated and ranges for Set alone.
struct LikeTok {
    enum Kind { Char, Any, Star, Digit, Set } kind;
    QChar c;
    bool negated = false;
    QList<QPair<QChar, QChar>> ranges;
};

// Pattern and text must both pass through this with the same flag, or folded characters would be
// compared with unfolded ones.
QChar fold(QChar c, bool caseBlind)
{
    return caseBlind ? c.toCaseFolded() : c;
}

QList<LikeTok> tokenizeLike(const QString &p, bool caseBlind)
{
    QList<LikeTok> out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('?'))
            out.append({LikeTok::Any, {}, false, {}});
        else if (c == QLatin1Char('*'))
            out.append({LikeTok::Star, {}, false, {}});
        else if (c == QLatin1Char('#'))
            out.append({LikeTok::Digit, {}, false, {}});
        else if (c == QLatin1Char('[')) {
            // The first ']' closes the list, so it cannot be a member. Inside the brackets '?',
            // '*' and '#' are plain characters: "[*]" matches a star.
            const qsizetype end = p.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                throw VbError(93, QStringLiteral("Invalid pattern string"));
            LikeTok t{LikeTok::Set, {}, false, {}};
            qsizetype j = i + 1;
            if (j < end && p[j] == QLatin1Char('!')) {
                t.negated = true;
                ++j;
            }
            for (; j < end; ++j) {
                const QChar lo = fold(p[j], caseBlind);
                // A '-' makes a range only between two characters of the list; in "[a-]" it stands
                // for itself. A single character is stored as a range from itself to itself.
                if (j + 2 < end && p[j + 1] == QLatin1Char('-')) {
                    const QChar hi = fold(p[j + 2], caseBlind);
                    if (hi < lo)
                        throw VbError(93, QStringLiteral("Invalid pattern string"));
                    t.ranges.append({lo, hi});
                    j += 2;
                } else {
                    t.ranges.append({lo, lo});
                }
            }
            // "[]" matches the empty text: a set with nothing in it and no negation is dropped.
            if (!t.ranges.isEmpty() || t.negated)
                out.append(t);
            i = end;
        } else {
            out.append({LikeTok::Char, fold(c, caseBlind), false, {}});
        }
    }
    return out;
}

bool tokMatches(const LikeTok &t, QChar c)
{
    switch (t.kind) {
    case LikeTok::Any: return true;
    case LikeTok::Digit: return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case LikeTok::Char: return c == t.c;
    case LikeTok::Set: {
        bool in = false;
        for (const auto &r : t.ranges)
            if (c >= r.first && c <= r.second) {
                in = true;
                break;
            }
        // With negation the test is inverted, so "[!]", which has no ranges, matches any one
        // character.
        return in != t.negated;
    }
    case LikeTok::Star: return true;
    }
    return false;
}

} // namespace

// Fills a table row by row instead of backtracking, so the work grows with text length times token
// count even when the pattern has many stars.
bool Like(const QString &text, const QString &pattern, bool caseBlind)
{
    const QList<LikeTok> toks = tokenizeLike(pattern, caseBlind);
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        s += fold(c, caseBlind);
    // match[j]: the first i characters of the text match the first j tokens (rolling over i).
    const qsizetype m = toks.size();
    std::vector<char> cur(size_t(m + 1), 0), next(size_t(m + 1), 0);
    cur[0] = 1;
    // Before any text is read, only a run of stars at the start of the pattern can match.
    for (qsizetype j = 1; j <= m; ++j)
        cur[size_t(j)] = cur[size_t(j - 1)] && toks[j - 1].kind == LikeTok::Star;
    for (qsizetype i = 0; i < s.size(); ++i) {
        next[0] = 0;
        for (qsizetype j = 1; j <= m; ++j) {
            const LikeTok &t = toks[j - 1];
            // A star either takes nothing (next[j - 1]) or also takes s[i] (cur[j]). For "ab" Like
            // "a*" the rows are 1 0 0, then 0 1 1 after 'a' and 0 0 1 after 'b'; the last entry is
            // the answer.
            if (t.kind == LikeTok::Star)
                next[size_t(j)] = next[size_t(j - 1)] || cur[size_t(j)];
            else
                next[size_t(j)] = cur[size_t(j - 1)] && tokMatches(t, s[i]);
        }
        std::swap(cur, next);
    }
    return cur[size_t(m)];
}

Variant Now()
{
    return Variant::date(QDateTime::currentDateTime());
}

QString systemDateText(const QDate &d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

QString systemTimeText(const QTime &t)
{
    const QLocale loc = QLocale::system();
    QString fmt = loc.timeFormat(QLocale::LongFormat);
    // Drops the time zone mark, a word made of 't' alone, with the blanks before it: "HH:mm:ss t"
    // becomes "HH:mm:ss".
    fmt.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    fmt = fmt.trimmed();
    if (fmt.isEmpty())
        fmt = QStringLiteral("HH:mm:ss");
    return loc.toString(t, fmt);
}

bool parseDate(const QString &text, double &serial)
{
    // Groups 1 to 3 are day, month, year; 4 to 6 year, month, day; 7 to 10 hour, minute, second,
    // AM/PM. Date and time are both optional, so a text of blanks matches too and is refused
    // below.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(?:(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))(?:\\s+|$))?"
                       "(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || text.trimmed().isEmpty())
        return false;
    const bool hasDate = m.capturedLength(1) > 0 || m.capturedLength(4) > 0;
    const bool hasTime = m.capturedLength(7) > 0;
    if (!hasDate && !hasTime)
        return false;
    // Day zero of the serials, so a time without a date gives just its fraction: "06:00" is 0.25.
    QDate date(1899, 12, 30);
    if (m.capturedLength(1) > 0) {
        int year = m.captured(3).toInt();
        // Two-digit years split at 30: 29 becomes 2029, 30 becomes 1930.
        if (m.capturedLength(3) == 2)
            year += year < 30 ? 2000 : 1900;
        date = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    } else if (m.capturedLength(4) > 0) {
        date = QDate(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    }
    // The pattern checks only the number of digits; a day such as 31/02/2024 is caught here,
    // before serial is touched.
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (hasTime) {
        int h = m.captured(7).toInt();
        const QString ampm = m.captured(10).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return false;
            // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM
            // is 12, 3 PM is 15.
            h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
        }
        time = QTime(h, m.captured(8).toInt(), m.capturedLength(9) ? m.captured(9).toInt() : 0);
        if (!time.isValid())
            return false;
    }
    serial = dateTimeToSerial(QDateTime(date, time));
    return true;
}

// ---- Cell equality ----

namespace {

bool isNumberCell(const Variant &v)
{
    return v.isNumberType();
}

} // namespace

// The order of the tests matters: Null and arrays go first so that Empty does not equal Null, then
// Empty, which crosses types. Equality is not transitive: Empty equals both 0 and "", but 0 does
// not equal "".
bool cellEquals(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull() || a.isArray() || b.isArray())
        return false;
    if (a.isEmpty() || b.isEmpty()) {
        const Variant &o = a.isEmpty() ? b : a;
        if (o.isEmpty())
            return true;
        if (o.isString())
            return o.toString().isEmpty();
        if (isNumberCell(o))
            return o.toDouble() == 0.0;
        return false;
    }
    if (isNumberCell(a) && isNumberCell(b))
        return a.toDouble() == b.toDouble();
    if (a.isString() && b.isString())
        return a.toString() == b.toString();
    if (a.isError() && b.isError())
        return a.sameAs(b);
    return false;
}

// A text of spaces is not blank, and neither is 0, although cellEquals holds Empty and 0 equal.
bool isBlank(const Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isString() && v.toString().isEmpty());
}

} // namespace vb
