// Identifier: the two name rules and the quoting that lets a checked name into SQL text.
#include "platform/db/Identifier.h"
#include "platform/db/EngineError.h"
#include <QSet>
#include <sqlite3.h>

namespace vorn::db {

namespace {

// Decides whether a name may stand in SQL text and puts it in double quotes. The two pattern tests
// accept ASCII only, and the quoting function that goes with each throws rather than return a name
// that fails. A name that passes cannot hold a quote, so those two escape nothing, while quoteName
// takes looser names and has to. The quoting functions do not ask the reserved-word tests, so a
// caller that wants such words refused must call them itself.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isValidIdentifier(QStringView name)
{
    if (name.isEmpty() || name.size() > MaxNameLength || !isAsciiLetter(name[0]))
        return false;
    for (QChar c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            return false;
    return true;
}

bool isValidTableName(QStringView name)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    // i is the place where the letter must stand. For "_" alone it is 1, equal to the size, and
    // the name is refused before name[1] is read; "__A" fails because name[1] is no letter.
    qsizetype i = name[0] == u'_' ? 1 : 0;
    if (i >= name.size() || !isAsciiLetter(name[i]))
        return false;
    for (++i; i < name.size(); ++i)
        if (!isAsciiLetter(name[i]) && !isAsciiDigit(name[i]) && name[i] != u'_')
            return false;
    return true;
}

QString quoteIdentifier(QStringView name)
{
    if (!isValidIdentifier(name))
        throw engineError(err::InvalidName, name.toString());
    return u'"' + name.toString() + u'"';
}

QString quoteTableName(QStringView name)
{
    if (!isValidTableName(name))
        throw engineError(err::InvalidName, name.toString());
    return u'"' + name.toString() + u'"';
}

QString quoteName(QStringView name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        throw engineError(err::InvalidName, name.toString());
    QString s = name.toString();
    // Doubling keeps an inner quote from ending the name early: a"b becomes "a""b".
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

bool isReservedColumnName(QStringView name)
{
    return name.compare(u"rowid", Qt::CaseInsensitive) == 0 || name.compare(u"oid", Qt::CaseInsensitive) == 0
           || name.compare(u"_rowid_", Qt::CaseInsensitive) == 0;
}

bool isReservedWord(QStringView word)
{
    if (word.isEmpty())
        return false;
    // SQLite's keyword list does not hold the row id's names, so they are tested apart.
    if (isReservedColumnName(word))
        return true;
    // The keywords are plain ASCII, so one byte per character is enough; the check takes a length
    // and ignores case.
    const QByteArray w = word.toLatin1();
    if (sqlite3_keyword_check(w.constData(), int(w.size())))
        return true;
    // Words of the SQL standard and of the old engine that SQLite does not reserve.
    static const QSet<QString> more = {
        QStringLiteral("TRUE"),  QStringLiteral("FALSE"), QStringLiteral("YEAR"),  QStringLiteral("MONTH"),
        QStringLiteral("DAY"),   QStringLiteral("HOUR"),  QStringLiteral("DATE"),  QStringLiteral("TIME"),
        QStringLiteral("ZONE"),  QStringLiteral("USER"),  QStringLiteral("ANY"),   QStringLiteral("SOME"),
        QStringLiteral("BOTH"),  QStringLiteral("BIT"),   QStringLiteral("CHAR"),  QStringLiteral("INT"),
        QStringLiteral("REAL"),  QStringLiteral("FLOAT"), QStringLiteral("VALUE"), QStringLiteral("TOP"),
        QStringLiteral("LONG"),  QStringLiteral("SHORT"), QStringLiteral("BYTE"),  QStringLiteral("TEXT"),
        QStringLiteral("MEMO"),  QStringLiteral("MONEY"), QStringLiteral("LEVEL"), QStringLiteral("COUNT"),
        QStringLiteral("SUM"),   QStringLiteral("AVG"),   QStringLiteral("MIN"),   QStringLiteral("MAX"),
        QStringLiteral("FETCH"), QStringLiteral("GRANT"), QStringLiteral("ONLY"),  QStringLiteral("OPEN"),
        QStringLiteral("CLOSE"), QStringLiteral("WORK"),  QStringLiteral("SIZE"),  QStringLiteral("OWNER"),
    };
    // The set is matched exactly and holds capitals, hence the conversion: "Year" is found as
    // "YEAR".
    return more.contains(word.toString().toUpper());
}

} // namespace vorn::db
