// StudyIds: key rules of the study boxes, the year parser and the study-id column check.
#include "study/StudyIds.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/ui/KeyCodes.h"
#include "platform/value/Runtime.h"
#include <QSet>

namespace vorn {

namespace {

// Compares code points instead of using QChar::isDigit, which also accepts the digits of other
// scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(int k)
{
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

// An empty text counts as not numeric, so the blank part in "1999,,2001" makes the comma list
// fail.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Leaves valid false and years Empty. The box is emptied in either case; the argument decides just
// whether the message goes with it.
YearEntry refused(bool message = true)
{
    YearEntry e;
    e.clearBox = true;
    e.showMessage = message;
    return e;
}

// Last step of the accepted forms: refuses duplicates and an empty list, then copies the years
// into the 1-D array.
YearEntry listOf(const QList<vb::Variant> &years)
{
    // A year given twice would collide on the study's key when the rows are written.
    QSet<double> seen;
    for (const vb::Variant &y : years) {
        // Texts and range numbers are brought to one numeric value, so "2000" and "02000" count as
        // the same year and are refused together.
        const double v = vb::Val(vb::CStr(y));
        if (seen.contains(v))
            return refused();
        seen.insert(v);
    }
    if (years.isEmpty())
        return refused();
    vb::VArray a = vb::VArray::make1D(int(years.size()));
    for (qsizetype i = 0; i < years.size(); ++i)
        a(int(i)) = years[i];
    YearEntry e;
    e.valid = true;
    e.years = vb::Variant(a);
    return e;
}

} // namespace

// The test sees the text before the key is added: "1" typed in an empty box passes, and the next
// key finds it there and empties the box.
KeyVerdict studyIdKeyPress(const QString &boxText, int keyAscii)
{
    if (!boxText.isEmpty() && isAsciiDigit(boxText[0]))
        return {0, true, {{QStringLiteral("The StudyId should start with a character"), ui::Severity::Information}}};
    // Codes below 32 include Backspace, so the text can still be corrected.
    if (keyAscii < 32 || (keyAscii >= '0' && keyAscii <= '9') || isAsciiLetter(keyAscii) || keyAscii >= 128)
        return {keyAscii, false, {}};
    return {0,
            false,
            {{QStringLiteral("No data other than alphabets and Numerics is allowed "), ui::Severity::Information}}};
}

KeyVerdict studyTitleKeyPress(const QString &boxText, int keyAscii)
{
    if (boxText.startsWith(u' '))
        return {0, true, {{QStringLiteral("The Studytitle should not begin with the space")}}};
    return {keyAscii, false, {}};
}

// Judges one key without the text around it; the form of the whole entry is left to
// parseStudyYears.
KeyVerdict studyYearKeyPress(int keyAscii)
{
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == ',' || keyAscii == '-' || keyAscii == ui::key::Back)
        return {keyAscii, false, {}};
    return {0, false, {}};
}

YearEntry parseStudyYears(const QString &text)
{
    const QString t = text.trimmed();
    const bool hyphen = t.contains(u'-'), comma = t.contains(u',');
    if (hyphen && comma)
        return refused();
    if (hyphen) {
        // The untrimmed text is split, so a blank before or after a range stays in its part and
        // the entry is refused.
        const QStringList parts = text.split(u'-');
        if (parts.size() == 2) {
            // A part that is not a number stops the range quietly, as a type mismatch did.
            double first = 0, second = 0;
            if (!vb::parseNumber(parts[0], first) || !vb::parseNumber(parts[1], second))
                return refused(false);
        }
        // A text comparison of the first two parts, which orders four-digit years as their numbers
        // would. Equal parts, as in "1996-1996", get past it and are refused by the difference
        // test below.
        if (parts[0] > parts[1])
            return refused();
        QList<vb::Variant> years;
        for (const QString &p : parts) {
            if (p.size() != 4 || !allDigits(p))
                return refused();
            years << vb::Variant(p);
        }
        if (parts.size() == 2) {
            const int first = int(vb::Val(parts[0])), second = int(vb::Val(parts[1]));
            if (second - first <= 0)
                return refused();
            years.clear();
            // Four digits keep y at 9999 or less, well inside int16_t. "1996-2000" gives five
            // numbers, which replace the two texts cleared above.
            for (int y = first; y <= second; ++y)
                years << vb::Variant(int16_t(y));
        }
        return listOf(years);
    }
    if (comma) {
        QList<vb::Variant> years;
        for (const QString &p : text.split(u',')) {
            // Each part must be a number of four digits; "02000" passes, as its value has four digits.
            if (!allDigits(p.trimmed()) || vb::CStr(vb::Variant(vb::Val(p))).size() != 4)
                return refused();
            // The part keeps its blanks, as in " 2001"; applyStudyTab makes the number from it
            // with vb::CInt.
            years << vb::Variant(p);
        }
        return listOf(years);
    }
    // An empty box fails the length test, so it is refused with the message too.
    if (t.size() != 4 || !allDigits(t))
        return refused();
    return listOf({vb::Variant(t)});
}

QString studyIdColumnProblem(db::Database &db, const QString &id)
{
    const QString name = id.trimmed();
    if (name.size() > kStudyIdMaxLength || !db::isValidIdentifier(name))
        return QStringLiteral("The Study Id ") + name
               + QStringLiteral(" is not valid: it must begin with a letter and hold only letters and digits, "
                                "at most 5 characters");
    if (db::isReservedWord(name))
        return QStringLiteral("The Study Id ") + name
               + QStringLiteral(" is a reserved word of the database, please choose another Study Id");
    // With a closed database, or one without the table, the id is judged by its form and the
    // reserved words alone.
    if (db.isOpen() && db.tableExists(QStringLiteral("_DctBDM"))) {
        const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
        if (def.field(name))
            return QStringLiteral("The Study Id ") + name
                   + QStringLiteral(" is already the name of a column of the causes dictionary _DctBDM, "
                                    "please choose another Study Id");
    }
    return {};
}

} // namespace vorn
