// The decimal-comma rule of text imports.
#include "platform/formats/DecimalComma.h"
#include "platform/formats/DriverSupport.h"
#include "platform/ui/Notice.h"
#include <QRegularExpression>

namespace vorn::formats {

namespace {

// Settles what the commas in number fields mean for a whole set of records and rewrites the fields
// to match. commaOf sorts one field into a Comma value; readDecimalCommas runs it over the fields
// to gather evidence, decides once for the whole file, by itself or by asking, and then runs it
// again to rewrite. No field is changed until the decision stands, so an early return or a Cancel
// leaves the records as they came.
enum class Comma { None, Decimal, Either, Grouping };

// "12,5", "0,0331", "-1,5E-3": a decimal comma only; "1,234": either; "1,234,567": thousands only.
Comma commaOf(const QString &field)
{
    static const QRegularExpression one(QStringLiteral("^[+-]?(\\d+),(\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression groups(QStringLiteral("^[+-]?[1-9]\\d{0,2}(,\\d{3}){2,}$"));
    const QString t = field.trimmed();
    if (!t.contains(QLatin1Char(',')))
        return Comma::None;
    // Two or more groups of three, as in 1,234,567, are tested here because the other pattern
    // allows a single comma. 0,123,456 fits neither pattern, since its first group starts with 0,
    // and ends as None.
    if (groups.match(t).hasMatch())
        return Comma::Grouping;
    const QRegularExpressionMatch m = one.match(t);
    if (!m.hasMatch())
        return Comma::None;
    const QString whole = m.captured(1), part = m.captured(2);
    // A single comma can group thousands only with exactly three digits after it, one to three
    // before it, no leading zero and no exponent. So 12,345 is Either, while 0,331 and 1234,567
    // and 1,234E5 are Decimal.
    const bool couldGroup = part.size() == 3 && whole.size() <= 3 && !whole.startsWith(QLatin1Char('0'))
                            && m.captured(3).isEmpty();
    return couldGroup ? Comma::Either : Comma::Decimal;
}

} // namespace

QString readDecimalCommas(std::vector<QStringList> &records, const QString &path)
{
    QString decimalExample, eitherExample;
    bool grouping = false;
    for (const QStringList &r : records)
        for (const QString &f : r)
            switch (commaOf(f)) {
            case Comma::Decimal:
                if (decimalExample.isEmpty())
                    decimalExample = f.trimmed();
                break;
            case Comma::Either:
                if (eitherExample.isEmpty())
                    eitherExample = f.trimmed();
                break;
            case Comma::Grouping: grouping = true; break;
            case Comma::None: break;
            }
    // A file whose only commas are in values like 1,234,567 also ends here and keeps them, since
    // grouping is not tested.
    if (decimalExample.isEmpty() && eitherExample.isEmpty())
        return {};
    // Both kinds of value in one file: the file does not hold together, and each value is refused as it stands.
    if (!decimalExample.isEmpty() && grouping)
        return {};
    const QString file = QStringLiteral("'%1'").arg(detail::nativePath(path));
    // One clear value decides for the ambiguous ones too: with 12,5 somewhere in the file, 1,234
    // becomes 1.234 without a question.
    bool decimal = !decimalExample.isEmpty();
    if (!decimal) {
        ui::Question q;
        q.text = QStringLiteral("The numbers of %1 hold commas, as in \"%2\". Is the comma the decimal sign (Yes: "
                                "\"%2\" is read as %3), or does it group thousands (No: it is read as %4)?")
                     .arg(file, eitherExample, QString(eitherExample).replace(QLatin1Char(','), QLatin1Char('.')),
                          QString(eitherExample).remove(QLatin1Char(',')));
        q.choices = ui::Choices::YesNoCancel;
        q.severity = ui::Severity::Question;
        const ui::Answer a = ui::programQuestions().ask(q);
        if (a == ui::Answer::Cancel)
            throw vb::VbError(err::ExternalFormat,
                              QStringLiteral("%1 was not read: the meaning of its commas was not chosen. Nothing was "
                                             "imported.")
                                  .arg(file),
                              QStringLiteral("formats"));
        decimal = a == ui::Answer::Yes;
    }
    for (QStringList &r : records)
        for (QString &f : r) {
            const Comma c = commaOf(f);
            if (c == Comma::None)
                continue;
            // After a Yes, a value like 1,234,567 stays as it is, because a point for each comma
            // would give 1.234.567, which is no number.
            if (decimal && c != Comma::Grouping)
                f = f.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
            else if (!decimal && c != Comma::Decimal)
                f = f.trimmed().remove(QLatin1Char(','));
        }
    if (decimal)
        return QStringLiteral("The commas in the numbers of %1 were read as the decimal sign (\"%2\" as %3).")
            .arg(file, decimalExample.isEmpty() ? eitherExample : decimalExample,
                 QString(decimalExample.isEmpty() ? eitherExample : decimalExample)
                     .replace(QLatin1Char(','), QLatin1Char('.')));
    return QStringLiteral("The commas in the numbers of %1 were read as grouping thousands (\"%2\" as %3).")
        .arg(file, eitherExample, QString(eitherExample).remove(QLatin1Char(',')));
}

} // namespace vorn::formats
