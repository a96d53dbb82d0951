/*
 * Turns a "|"-separated filter string into entries, which then serve either to build Qt's name
 * filters or to test one file name. Parsing leaves each entry with a description and at least one
 * pattern, so the later steps need no case for an empty one.
 */
#include "platform/ui/FileFilter.h"
#include <QRegularExpression>

namespace vorn::ui {

QList<FileFilterEntry> parseFileFilter(const QString &filter)
{
    QList<FileFilterEntry> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Even parts are descriptions, odd ones their patterns: "Text|*.txt;*.csv|" splits into three
    // parts, giving one entry and then an empty pair.
    for (int i = 0; i < parts.size(); i += 2) {
        FileFilterEntry e;
        e.description = parts[i].trimmed();
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        for (const QString &p : patterns.split(QLatin1Char(';'))) {
            if (!p.trimmed().isEmpty())
                e.patterns << p.trimmed();
        }
        if (e.description.isEmpty() && e.patterns.isEmpty())
            continue; // the empty pair a trailing "|" leaves
        if (e.patterns.isEmpty())
            e.patterns << QStringLiteral("*");
        if (e.description.isEmpty())
            e.description = e.patterns.join(QLatin1Char(';'));
        out << e;
    }
    return out;
}

QStringList toQtNameFilters(const QList<FileFilterEntry> &entries)
{
    QStringList out;
    for (const FileFilterEntry &e : entries) {
        const QString joined = e.patterns.join(QLatin1Char(' '));
        // "Access Database (*.mdb)" already shows its pattern; repeating it would read oddly.
        static const QRegularExpression trailing(QStringLiteral("\\(([^()]*)\\)$"));
        const QRegularExpressionMatch m = trailing.match(e.description);
        if (m.hasMatch()) {
            QStringList shown = m.captured(1).split(QRegularExpression(QStringLiteral("[ ;]+")), Qt::SkipEmptyParts);
            // Order and letter case count here: "Text (*.txt;*.csv)" with the patterns *.txt and
            // *.csv stays as written, while "Text (*.TXT)" with *.txt becomes "Text (*.TXT)
            // (*.txt)".
            if (shown == e.patterns) {
                out << e.description;
                continue;
            }
        }
        out << e.description + QStringLiteral(" (") + joined + QLatin1Char(')');
    }
    return out;
}

bool filterMatches(const FileFilterEntry &entry, const QString &fileName)
{
    for (const QString &p : entry.patterns) {
        // The expression is anchored at both ends, so "*.txt" takes "a.TXT" but not "a.txt.bak".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace vorn::ui
