// File-dialog filters in the old "Description|*.ext;*.ext2|..." form, split into entries and turned into Qt's form.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vorn::ui {

struct FileFilterEntry {
    QString description;  // as written, blanks trimmed
    QStringList patterns; // "*.txt", "*.WK1", ...
};

// Splits the old form into its description/pattern pairs. A trailing "|" and empty pairs are dropped;
// a description without a pattern gets "*".
QList<FileFilterEntry> parseFileFilter(const QString &filter);

// Qt name filters, one per entry: "Text (*.txt)". A description that already ends with its patterns in
// brackets is kept as it is. (Qt's dialog matches them without regard to letter case, as the old one did.)
QStringList toQtNameFilters(const QList<FileFilterEntry> &entries);

// True when fileName matches one of the entry's patterns, letter case ignored.
bool filterMatches(const FileFilterEntry &entry, const QString &fileName);

} // namespace vorn::ui
