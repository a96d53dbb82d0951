// Number and date texts: CStr's general form, Format's patterns, Round on the decimal form, date serials.
#include "platform/value/Runtime.h"
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace vb {

namespace {

// A non-negative decimal 0.d1d2d3... x 10^exp; digits carry no trailing zeros, empty digits is zero.
struct Dec {
    // 12.5 is d "125" with exp 2, and 0.05 is d "5" with exp -1; a positive exp is thus the count
    // of digits before the point.
    std::string d;
    int exp = 0;
    bool zero() const { return d.empty(); }
};

// Takes the magnitude of x rounded to sig significant digits; the sign is left to the caller.
// 0.00125 prints as 1.25000000000000e-03 at 15 digits, which gives d "125" and exp -2. NaN and the
// infinities come back as zero, so a caller that must tell them apart tests x first.
Dec toDec(double x, int sig)
{
    Dec r;
    x = std::fabs(x);
    if (x == 0.0 || !std::isfinite(x))
        return r;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, sig - 1);
    const std::string s(buf, res.ptr);
    const size_t epos = s.find('e');
    for (size_t i = 0; i < epos; ++i)
        if (s[i] != '.')
            r.d += s[i];
    int e = 0;
    size_t i = epos + 1;
    const bool neg = s[i] == '-';
    if (s[i] == '-' || s[i] == '+')
        ++i;
    for (; i < s.size(); ++i)
        e = e * 10 + (s[i] - '0');
    // The printed exponent belongs to a form with one digit before the point; this form has none,
    // hence the one added.
    r.exp = (neg ? -e : e) + 1;
    while (!r.d.empty() && r.d.back() == '0')
        r.d.pop_back();
    return r;
}

// Keeps the first `keep` digits; halfEven chooses banker's rounding, otherwise half away from zero.
Dec roundAt(Dec v, int keep, bool halfEven)
{
    const int len = int(v.d.size());
    if (keep >= len)
        return v;
    // The value is then below a tenth of the last place kept, less than half of it, so both ways
    // of rounding give zero. With keep 0 the first digit still decides: 0.6 rounds up to 1 through
    // the carry below.
    if (keep < 0)
        return Dec{};
    const char digit = v.d[size_t(keep)];
    // Since d has no trailing zeros, a further digit means the part cut off is more than an exact
    // half when digit is 5.
    const bool rest = keep + 1 < len;
    bool up;
    if (halfEven) {
        // On an exact half the last kept digit turns even: 1.5 goes to 2 and 2.5 stays at 2. With
        // no digit kept the one before counts as 0, which is even, so 0.5 goes to 0.
        const bool prevOdd = keep > 0 && ((v.d[size_t(keep - 1)] - '0') % 2 == 1);
        up = digit > '5' || (digit == '5' && (rest || prevOdd));
    } else {
        up = digit >= '5';
    }
    v.d.resize(size_t(keep));
    if (up) {
        // The carry runs left through the nines. When it passes the first digit, a 1 goes in front
        // and the exponent grows: 9.99 (d "999", exp 1) kept to two digits becomes d "1", exp 2,
        // which is 10.
        int i = keep - 1;
        while (i >= 0 && v.d[size_t(i)] == '9') {
            v.d[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            v.d.insert(v.d.begin(), '1');
            ++v.exp;
        } else {
            ++v.d[size_t(i)];
        }
    }
    // Restores the rule that d has no trailing zeros, which the carry may have broken and which
    // the next rounding and zero() rely on.
    while (!v.d.empty() && v.d.back() == '0')
        v.d.pop_back();
    if (v.d.empty())
        v.exp = 0;
    return v;
}

// Since exp counts the digits before the point, exp + decimals is the number of digits to keep.
// For 12.345 (exp 2) at two decimals that is four: half-even gives 12.34, half away from zero
// 12.35.
Dec roundDecimals(const Dec &v, int decimals, bool halfEven)
{
    if (v.zero())
        return v;
    return roundAt(v, v.exp + decimals, halfEven);
}

// Digits of the integer part ("" for zero) and `n` digits of the fraction.
std::string intDigits(const Dec &v)
{
    if (v.exp <= 0 || v.zero())
        return {};
    std::string s = v.d.substr(0, size_t(std::min<int>(v.exp, int(v.d.size()))));
    // Puts back the zeros that d does not carry: 1200 is d "12" with exp 4, so two zeros are
    // added.
    s.append(size_t(std::max(0, v.exp - int(v.d.size()))), '0');
    return s;
}

std::string fracDigits(const Dec &v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        // The index is negative for the zeros between the point and the first digit, and past the
        // end for trailing ones; both are written as '0'. For 0.05 (exp -1) and n 2 this gives
        // "05".
        const int idx = v.exp + i;
        s += (idx >= 0 && idx < int(v.d.size())) ? v.d[size_t(idx)] : '0';
    }
    return s;
}

// Goes through text, so the result is the double nearest to the decimal value, without the errors
// that multiplying by powers of ten would add. Zero comes back without a sign, even when negative
// is set.
double decToDouble(const Dec &v, bool negative)
{
    if (v.zero())
        return 0.0;
    const std::string s = "0." + v.d + "e" + std::to_string(v.exp);
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return negative ? -out : out;
}

QString generalText(double x, int sig)
{
    // NaN and the infinities must be caught here, since toDec would turn them into zero.
    if (std::isnan(x))
        return QStringLiteral("-1.#IND");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
    const Dec v = toDec(x, sig);
    if (v.zero())
        return QStringLiteral("0");
    std::string out = x < 0 ? "-" : "";
    // The exponent as written with one digit before the point. From -4 to sig - 1 the number is
    // written out; outside that range it takes the E form. With 15 digits, 0.0001 stays as it is,
    // 0.00001 becomes 1E-05 and 1e15 becomes 1E+15.
    const int e = v.exp - 1;
    if (e < -4 || e >= sig) {
        out += v.d[0];
        if (v.d.size() > 1)
            out += "." + v.d.substr(1);
        out += e < 0 ? "E-" : "E+";
        const std::string ed = std::to_string(std::abs(e));
        out += (ed.size() < 2 ? "0" : "") + ed;
    } else if (v.exp <= 0) {
        out += "0." + std::string(size_t(-v.exp), '0') + v.d;
    } else {
        out += intDigits(v);
        if (int(v.d.size()) > v.exp)
            out += "." + v.d.substr(size_t(v.exp));
    }
    return QString::fromLatin1(out.c_str());
}

// ---- Format: number patterns ----

enum class Tok { Zero, Hash, Point, Comma, Percent, ExpPlus, ExpMinus, Lit };
struct Token {
    Tok t;
    QString lit; // Lit text, or the 'E'/'e' of an exponent
};

// Cuts one section into placeholders and literal text. A second point, or an E with no sign after
// it, counts as literal text; an unclosed quote runs to the end of the section, and a lone
// backslash at the end is dropped.
std::vector<Token> tokenizeNumber(const QString &sec)
{
    std::vector<Token> out;
    bool seenPoint = false;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = sec.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? sec.size() : end;
            out.push_back({Tok::Lit, sec.mid(i + 1, stop - i - 1)});
            // Leaves i on the closing quote, which the loop's own step then passes.
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < sec.size())
                out.push_back({Tok::Lit, QString(sec[++i])});
        } else if (c == QLatin1Char('0')) {
            out.push_back({Tok::Zero, {}});
        } else if (c == QLatin1Char('#')) {
            out.push_back({Tok::Hash, {}});
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            out.push_back({Tok::Point, {}});
        } else if (c == QLatin1Char(',')) {
            out.push_back({Tok::Comma, {}});
        } else if (c == QLatin1Char('%')) {
            out.push_back({Tok::Percent, {}});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < sec.size()
                   && (sec[i + 1] == QLatin1Char('+') || sec[i + 1] == QLatin1Char('-'))) {
            out.push_back({sec[i + 1] == QLatin1Char('+') ? Tok::ExpPlus : Tok::ExpMinus, QString(c)});
            ++i;
        } else {
            out.push_back({Tok::Lit, QString(c)});
        }
    }
    return out;
}

bool isDigitTok(Tok t)
{
    return t == Tok::Zero || t == Tok::Hash;
}

// Formats |x| with one section; the caller adds a minus sign where one belongs. `isZero` tells whether
// the shown value rounded to zero.
QString formatSection(double x, const QString &sec, bool &isZero)
{
    const std::vector<Token> toks = tokenizeNumber(sec);
    const int n = int(toks.size());
    int point = -1, exp = -1;
    for (int i = 0; i < n; ++i) {
        if (toks[size_t(i)].t == Tok::Point && point < 0 && exp < 0)
            point = i;
        if ((toks[size_t(i)].t == Tok::ExpPlus || toks[size_t(i)].t == Tok::ExpMinus) && exp < 0)
            exp = i;
    }
    const int intEnd = point >= 0 ? point : (exp >= 0 ? exp : n);
    const int fracEnd = exp >= 0 ? exp : n;

    // Integer part: placeholders, grouping and scaling commas.
    int firstInt = -1, lastInt = -1, minInt = 0;
    // The shortest integer part is counted from the first 0 onwards, later # places included:
    // "#,##0" asks for one digit, "0##" for three.
    bool seenZero = false;
    for (int i = 0; i < intEnd; ++i) {
        const Tok t = toks[size_t(i)].t;
        if (isDigitTok(t)) {
            if (firstInt < 0)
                firstInt = i;
            lastInt = i;
            if (t == Tok::Zero)
                seenZero = true;
            if (seenZero)
                ++minInt;
        }
    }
    // A comma between two integer placeholders asks for thousands groups; one after the last of
    // them divides by 1000. With "#,##0," the value 1234567 is scaled to 1234.567 and shown as
    // 1,235.
    bool grouping = false;
    int scale = 0;
    for (int i = 0; i < intEnd; ++i) {
        if (toks[size_t(i)].t != Tok::Comma)
            continue;
        if (firstInt >= 0 && i > firstInt && i < lastInt)
            grouping = true;
        else if (lastInt >= 0 && i > lastInt)
            ++scale;
    }
    int nFrac = 0;
    // Without a point the loop starts at its own end, so nFrac stays 0.
    for (int i = point >= 0 ? point + 1 : fracEnd; i < fracEnd; ++i)
        if (isDigitTok(toks[size_t(i)].t))
            ++nFrac;
    int percent = 0;
    for (const Token &t : toks)
        if (t.t == Tok::Percent)
            ++percent;

    // Scaling comes before rounding, so the places of the pattern apply to the number as shown:
    // 0.256 with "0.0%" becomes 25.6%.
    double v = std::fabs(x);
    for (int i = 0; i < percent; ++i)
        v *= 100.0;
    for (int i = 0; i < scale; ++i)
        v /= 1000.0;

    std::string ip, fp, ep;
    bool expNeg = false;
    if (exp >= 0) {
        // The exponent form fills each integer place of the pattern and lets the exponent take up
        // the difference. 12345 with "0.00E+00" keeps three digits, "123", with exp 5; one integer
        // place leaves the exponent 4, shown as 1.23E+04.
        int nInt = 0;
        for (int i = 0; i < intEnd; ++i)
            if (isDigitTok(toks[size_t(i)].t))
                ++nInt;
        const int sig = std::max(1, nInt + nFrac);
        // Rounding must come before the exponent is worked out, because a carry shifts it: 9.996
        // with "0.00E+00" rounds to 10.0 and shows as 1.00E+01.
        Dec d = roundAt(toDec(v, 15), sig, false);
        int e = 0;
        if (!d.zero()) {
            e = d.exp - nInt;
            d.exp = nInt;
        }
        ip = intDigits(d);
        ip.insert(0, size_t(std::max(0, nInt - int(ip.size()))), '0');
        if (nInt == 0)
            ip.clear();
        fp = fracDigits(d, nFrac);
        isZero = d.zero();
        expNeg = e < 0;
        ep = std::to_string(std::abs(e));
        int minExp = 0;
        for (int i = exp + 1; i < n; ++i)
            if (isDigitTok(toks[size_t(i)].t))
                ++minExp;
        ep.insert(0, size_t(std::max(0, minExp - int(ep.size()))), '0');
    } else {
        // Cutting to 15 digits first hides the binary error of the double: 1.005 is stored
        // slightly low, yet "0.00" shows 1.01. Halves go away from zero here, so "0" shows 2.5 as
        // 3, where Round gives 2.
        const Dec d = roundDecimals(toDec(v, 15), nFrac, false);
        isZero = d.zero();
        ip = intDigits(d);
        // Pads to the places counted from the first 0, so "000" shows 7 as 007. With "#.00"
        // nothing is padded, and 0.5 shows as .50.
        ip.insert(0, size_t(std::max(0, minInt - int(ip.size()))), '0');
        if (grouping) {
            // Works from the right, so the places still to come are not moved by a comma put in.
            // It runs after the padding, so those zeros are grouped too: 5 with "0,000" gives
            // 0,005.
            for (int i = int(ip.size()) - 3; i > 0; i -= 3)
                ip.insert(size_t(i), 1, ',');
        }
        fp = fracDigits(d, nFrac);
    }
    // Trailing '#' places drop their zeros.
    int keepFrac = nFrac;
    {
        std::vector<Tok> fracToks;
        for (int i = point >= 0 ? point + 1 : fracEnd; i < fracEnd; ++i)
            if (isDigitTok(toks[size_t(i)].t))
                fracToks.push_back(toks[size_t(i)].t);
        // Stops at the first 0 place or nonzero digit from the right: 1.5 with "0.0##" has the
        // digits "500" and keeps one, giving 1.5. The point itself stays, so 2 with "0.##" gives
        // "2.".
        while (keepFrac > 0 && fracToks[size_t(keepFrac - 1)] == Tok::Hash && fp[size_t(keepFrac - 1)] == '0')
            --keepFrac;
    }

    bool hasExpDigits = false;
    // When no placeholder follows the E, the exponent's digits are written straight after its sign
    // instead, in the loop below.
    for (int i = exp + 1; exp >= 0 && i < n; ++i)
        if (isDigitTok(toks[size_t(i)].t))
            hasExpDigits = true;
    QString out;
    bool intDone = false, expDigitsDone = false;
    int fracIdx = 0;
    for (int i = 0; i < n; ++i) {
        const Token &t = toks[size_t(i)];
        const bool inInt = i < intEnd, inExp = exp >= 0 && i > exp;
        switch (t.t) {
        case Tok::Zero:
        case Tok::Hash:
            if (inExp) {
                if (!expDigitsDone)
                    out += QString::fromLatin1(ep.c_str());
                expDigitsDone = true;
            } else if (inInt) {
                // The first integer placeholder writes the whole integer part, which may be longer
                // than the pattern; the later ones write nothing.
                if (!intDone)
                    out += QString::fromLatin1(ip.c_str());
                intDone = true;
            } else {
                // fracIdx also counts the places that were dropped, so that each placeholder keeps
                // to its own digit.
                if (fracIdx < keepFrac)
                    out += QLatin1Char(fp[size_t(fracIdx)]);
                ++fracIdx;
            }
            break;
        case Tok::Point:
            // A pattern that starts with the point has no integer placeholder to write the digits,
            // so they go out here: 12.5 with ".00" gives 12.50.
            if (!intDone)
                out += QString::fromLatin1(ip.c_str());
            intDone = true;
            out += QLatin1Char('.');
            break;
        // Commas have done their work in grouping and scaling and leave no text of their own.
        case Tok::Comma: break;
        case Tok::Percent: out += QLatin1Char('%'); break;
        case Tok::ExpPlus:
        case Tok::ExpMinus:
            if (!intDone)
                out += QString::fromLatin1(ip.c_str());
            intDone = true;
            out += t.lit;
            if (expNeg)
                out += QLatin1Char('-');
            else if (t.t == Tok::ExpPlus)
                out += QLatin1Char('+');
            if (!hasExpDigits)
                out += QString::fromLatin1(ep.c_str());
            break;
        case Tok::Lit: out += t.lit; break;
        }
    }
    return out;
}

// Cuts a pattern at the semicolons that are neither quoted nor escaped. Quotes and backslashes
// stay in the pieces, since tokenizeNumber reads them again. The list has at least one entry, even
// for an empty pattern, which formatNumber relies on when it takes secs[0].
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && !quoted && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// An empty second or third section counts as not given, and the first one is used in its place.
QString formatNumber(double x, const QString &pattern)
{
    const QStringList secs = splitSections(pattern);
    bool isZero = false;
    if (secs.size() >= 3 && x == 0.0 && !secs[2].isEmpty())
        return formatSection(0.0, secs[2], isZero);
    // A section of its own for negatives supplies its own sign, so no minus is added: -5 with
    // "0;(0)" gives (5).
    if (secs.size() >= 2 && x < 0 && !secs[1].isEmpty())
        return formatSection(x, secs[1], isZero);
    const QString body = formatSection(x, secs[0], isZero);
    // A value that shows as zero loses its sign: "-0.00" would misreport it.
    return (x < 0 && !isZero) ? QLatin1Char('-') + body : body;
}

// ---- Dates ----

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because QDate numbers Monday to Sunday 1 to 7, and the remainder by 7 turns
// Sunday into 0.
const char *const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Day zero of the serials: 1 is 31 December 1899 and 2 is 1 January 1900.
const QDate kBase(1899, 12, 30);

// The runtime holds dates of the years 100 to 9999 only; a serial beyond them (a damaged file's cell) is its
// overflow error, never a day count that no integer can hold.
void checkSerial(double serial)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is exclusive, which leaves room for the times of day on 31 December 9999.
    if (!(serial >= -657434.0 && serial < 2958466.0))
        throw VbError(
            err::Overflow,
            QStringLiteral("The value %1 is not a date between the years 100 and 9999.").arg(formatDouble(serial)));
}

// Splits a serial into its day and its second of the day, rounded to the second as the runtime shows it.
void splitSerial(double serial, QDate &date, int &secs)
{
    checkSerial(serial);
    // The whole part is the day and the size of the fraction is the time counted forward from
    // midnight, for negative serials as well: -1.25 is 29 December 1899 at 06:00.
    double days = std::trunc(serial);
    long long s = std::llround(std::fabs(serial - days) * 86400.0);
    // Rounding can reach a full day, which is not a time: 1.999999 gives 86400 seconds and becomes
    // day 2 at midnight.
    if (s >= 86400) {
        s -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    date = kBase.addDays(qint64(days));
    secs = int(s);
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

bool isDatePatternChar(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd':
    case 'm':
    case 'y':
    case 'h':
    case 'n':
    case 's':
    case 'w':
    case 'q':
    case 't':
    case 'c': return true;
    default: return false;
    }
}

// An unquoted 0 or # settles it as a number pattern, whatever letters stand around it; otherwise
// one unquoted date letter makes it a date pattern. Escaped characters count for neither.
bool looksLikeDatePattern(const QString &p)
{
    bool quoted = false, date = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
        if (isDatePatternChar(c))
            date = true;
    }
    return date;
}

// Writes a serial by a date pattern, one run of equal letters at a time. Some runs call this
// function again, directly or through formatDateGeneral, with fixed patterns that hold none of
// those runs, so the nesting ends there.
QString formatDateTokens(double serial, const QString &p)
{
    QDate date;
    int secs = 0;
    splitSerial(serial, date, secs);
    const int hour = secs / 3600, minute = (secs / 60) % 60, second = secs % 60;

    // AM/PM anywhere switches the hours to the 12-hour clock.
    static const char *const ampmForms[] = {"AM/PM", "A/P", "AMPM"};
    // Looked for before the loop, because the hour usually stands ahead of the AM/PM that changes
    // it.
    bool twelve = false;
    for (const char *f : ampmForms)
        if (p.contains(QLatin1String(f), Qt::CaseInsensitive))
            twelve = true;

    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            out += p.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                out += p[i + 1];
            i += 2;
            continue;
        }
        bool matchedAmPm = false;
        // Tested ahead of the date letters, or the M of AM would be read as a month. AM/PM and A/P
        // keep the case they are written in, so "am/pm" gives am or pm, while AMPM gives capitals.
        for (const char *f : ampmForms) {
            const QLatin1String form(f);
            if (p.mid(i, form.size()).compare(form, Qt::CaseInsensitive) == 0) {
                const bool pm = hour >= 12;
                const QString written = p.mid(i, form.size());
                if (form == QLatin1String("A/P")) {
                    const QChar letter = pm ? written[2] : written[0];
                    out += letter;
                } else if (form == QLatin1String("AM/PM")) {
                    out += pm ? written.mid(3, 2) : written.left(2);
                } else {
                    out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                }
                i += form.size();
                matchedAmPm = true;
                break;
            }
        }
        if (matchedAmPm)
            continue;
        // Separators leave lastWasHour as it was, which lets the m of "hh:mm" still see the hour
        // before the colon.
        if (!isDatePatternChar(c)) {
            out += c;
            ++i;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        // Case does not break a run: "Mm" is a run of two.
        while (i + run < p.size() && p[i + run].toLower() == lc)
            ++run;
        i += run;
        // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        switch (lc.unicode()) {
        case 'c': out += formatDateGeneral(serial); break;
        case 'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += two(date.day());
            else if (run == 3)
                out += QString::fromLatin1(kDays[date.dayOfWeek() % 7]).left(3);
            else if (run == 4)
                out += QString::fromLatin1(kDays[date.dayOfWeek() % 7]);
            else if (run == 5)
                out += formatDateTokens(serial, QStringLiteral("dd/mm/yyyy"));
            else
                out += formatDateTokens(serial, QStringLiteral("dddd d mmmm yyyy"));
            break;
        case 'm':
            // One or two m straight after an hour run are minutes, otherwise the month: "hh:mm"
            // shows minutes, "dd/mm" the month. Three or more are a month name even after an hour.
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(minute) : two(minute);
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += two(date.month());
            else if (run == 3)
                out += QString::fromLatin1(kMonths[date.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonths[date.month() - 1]);
            break;
        case 'y':
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run == 2)
                out += two(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'h': out += run == 1 ? QString::number(twelve ? h12 : hour) : two(twelve ? h12 : hour); break;
        case 'n': out += run == 1 ? QString::number(minute) : two(minute); break;
        case 's': out += run == 1 ? QString::number(second) : two(second); break;
        case 'w':
            if (run == 1) {
                out += QString::number(date.dayOfWeek() % 7 + 1);
            } else {
                // Weeks start on Sunday, and week 1 is the one holding 1 January. In a year that
                // begins on a Wednesday, day 4 (Saturday) gives (4 + 3 - 1) / 7 + 1 = 1 and day 5
                // gives 2.
                const QDate jan1(date.year(), 1, 1);
                out += QString::number((date.dayOfYear() + jan1.dayOfWeek() % 7 - 1) / 7 + 1);
            }
            break;
        case 'q': out += QString::number((date.month() - 1) / 3 + 1); break;
        case 't':
            if (run == 5)
                out += formatDateTokens(serial, QStringLiteral("hh:nn:ss"));
            else
                out += p.mid(i - run, run);
            break;
        }
        lastWasHour = lc == QLatin1Char('h');
    }
    return out;
}

// An empty result means the name is not a fixed pattern. "General Date" is not answered here,
// because its form depends on the value; callers test for it themselves.
QString namedDatePattern(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("long date"))
        return QStringLiteral("dddd d mmmm yyyy");
    if (n == QLatin1String("medium date"))
        return QStringLiteral("dd-mmm-yy");
    if (n == QLatin1String("short date"))
        return QStringLiteral("dd/mm/yyyy");
    if (n == QLatin1String("long time"))
        return QStringLiteral("hh:nn:ss");
    if (n == QLatin1String("medium time"))
        return QStringLiteral("hh:nn AMPM");
    if (n == QLatin1String("short time"))
        return QStringLiteral("hh:nn");
    return {};
}

} // namespace

double roundHalfEven(double x)
{
    // Follows the floating-point rounding mode; in the default one halves go to the even
    // neighbour, 2.5 to 2 and 3.5 to 4.
    return std::nearbyint(x);
}

double Round(double x, int decimals)
{
    if (decimals < 0)
        throw VbError(err::InvalidCall);
    if (!std::isfinite(x))
        return x;
    // Beyond 15 digits there is no fraction left to round.
    if (std::fabs(x) >= 1e15)
        return std::nearbyint(x);
    // Rounds the 15 digits a user sees, not the binary value: 2.675, stored slightly low, is taken
    // as an exact half and goes to 2.68, while 2.665 goes to 2.66. toDec drops the sign, so it is
    // passed on separately.
    return decToDouble(roundDecimals(toDec(x, 15), decimals, true), x < 0);
}

// Keeps the kind of number where it can: whole numbers and Null return unchanged, Empty becomes
// Integer 0 and True becomes -1. Kinds without a case of their own are rounded as Double.
Variant Round(const Variant &v, int decimals)
{
    if (decimals < 0)
        throw VbError(err::InvalidCall);
    switch (v.type()) {
    case VarType::Null: return v;
    case VarType::Integer:
    case VarType::Long: return v;
    case VarType::Empty: return Variant(int16_t(0));
    case VarType::Boolean: return Variant(int16_t(v.toBool() ? -1 : 0));
    case VarType::Single: {
        const float f = v.toSingle();
        // From 1e7 on a Single has no fraction. Below that, 7 digits are used, since widening 0.1
        // to a double brings in digits that the Single never held.
        if (!std::isfinite(f) || std::fabs(f) >= 1e7f)
            return Variant(std::nearbyint(f));
        return Variant(float(decToDouble(roundDecimals(toDec(f, 7), decimals, true), f < 0)));
    }
    case VarType::Currency: {
        if (decimals >= 4)
            return v;
        // The amount is an integer count of ten-thousandths, so this rounds without floating
        // point. At two decimals unit is 100: 1.2350 is 12350, q is 123 with 50 left over, an
        // exact half, and the odd q goes up to 124, giving 1.24.
        int64_t unit = 1;
        for (int i = decimals; i < 4; ++i)
            unit *= 10;
        const int64_t c = v.toCurrencyScaled();
        int64_t q = c / unit, r = c % unit;
        const int64_t twice = 2 * (r < 0 ? -r : r);
        // q was cut towards zero, so rounding up means one step away from zero, downwards for a
        // negative amount.
        if (twice > unit || (twice == unit && (q % 2 != 0)))
            q += c < 0 ? -1 : 1;
        return Variant::currency(q * unit);
    }
    default: return Variant(Round(v.toDouble(), decimals));
    }
}

QString formatSingle(float f)
{
    // Seven digits hide what widening to double adds, so the Single 0.1 shows as 0.1.
    return generalText(double(f), 7);
}
QString formatDouble(double d)
{
    return generalText(d, 15);
}

QString formatCurrency(int64_t scaled)
{
    const bool neg = scaled < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t mag = neg ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    QString out = QString::number(mag / 10000u);
    // Padded to four places before the trailing zeros go, so that 10500 shows as 1.05 and not 1.5.
    QString frac = QStringLiteral("%1").arg(qulonglong(mag % 10000u), 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    return neg ? QLatin1Char('-') + out : out;
}

double dateTimeToSerial(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const double days = double(kBase.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the time is subtracted, as the reading side expects: 29 December 1899 at
    // 06:00 is -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime serialToDateTime(double serial)
{
    checkSerial(serial);
    // The same split as in splitSerial, but rounded to the millisecond.
    double days = std::trunc(serial);
    long long ms = std::llround(std::fabs(serial - days) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += serial < 0 ? -1 : 1;
    }
    return QDateTime(kBase.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString formatDateGeneral(double serial)
{
    QDate date;
    int secs = 0;
    splitSerial(serial, date, secs);
    // Midnight shows the date alone, and a time on day zero shows the time alone. Serial 0 is
    // both; this test comes first, so it shows as 30/12/1899.
    if (secs == 0)
        return formatDateTokens(serial, QStringLiteral("dd/mm/yyyy"));
    if (date == kBase)
        return formatDateTokens(serial, QStringLiteral("hh:nn:ss"));
    return formatDateTokens(serial, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
}

QString FormatDate(double serial, const QString &pattern)
{
    if (pattern.isEmpty() || pattern.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0)
        return formatDateGeneral(serial);
    const QString named = namedDatePattern(pattern);
    return formatDateTokens(serial, named.isEmpty() ? pattern : named);
}

QString Format(const Variant &v, const QString &pattern)
{
    const QStringList secs = splitSections(pattern);
    // Null is settled before anything else: it takes the fourth section when there is one and is
    // otherwise an empty text.
    if (v.isNull()) {
        bool unused = false;
        return secs.size() >= 4 ? formatSection(0.0, secs[3], unused) : QString();
    }
    if (v.isArray())
        throw VbError(err::TypeMismatch);
    if (pattern.isEmpty())
        return v.isEmpty() ? QString() : v.toString();

    const QString lower = pattern.toLower();
    static const char *const namedNumbers[] = {"general number", "fixed",  "standard",   "percent",
                                               "scientific",     "yes/no", "true/false", "on/off"};
    // The number names must be known before the test for a date pattern, since they hold date
    // letters: "fixed" has a d and would be taken for a date.
    bool namedNumber = false;
    for (const char *n : namedNumbers)
        if (lower == QLatin1String(n))
            namedNumber = true;
    const bool namedDate = lower == QLatin1String("general date") || !namedDatePattern(pattern).isEmpty();
    if (!namedNumber && (namedDate || looksLikeDatePattern(pattern))) {
        double serial = 0;
        // Text is read as a date first, then as a serial number; text that is neither comes back
        // unchanged.
        if (v.isString() && !parseDate(v.toString(), serial) && !parseNumber(v.toString(), serial))
            return v.toString();
        if (!v.isString())
            serial = v.toDateSerial();
        return FormatDate(serial, pattern);
    }

    double x = 0;
    if (v.isString()) {
        if (!parseNumber(v.toString(), x))
            return v.toString();
    } else if (v.isError()) {
        return v.toString();
    } else {
        x = v.toDouble();
    }
    if (lower == QLatin1String("general number"))
        return formatDouble(x);
    if (lower == QLatin1String("fixed"))
        return formatNumber(x, QStringLiteral("0.00"));
    if (lower == QLatin1String("standard"))
        return formatNumber(x, QStringLiteral("#,##0.00"));
    if (lower == QLatin1String("percent"))
        return formatNumber(x, QStringLiteral("0.00%"));
    if (lower == QLatin1String("scientific"))
        return formatNumber(x, QStringLiteral("0.00E+00"));
    if (lower == QLatin1String("yes/no"))
        return x != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (lower == QLatin1String("true/false"))
        return x != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (lower == QLatin1String("on/off"))
        return x != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    // What remains is a pattern of the caller's own, with up to three sections for the number.
    return formatNumber(x, pattern);
}

} // namespace vb
