// ChartFiles: folders and file names of chart pictures and workbooks.
#include "charts/ChartFiles.h"
#include <QDir>
#include <QFileInfo>

namespace vorn::charts {

QString pictureFolderWord(ChartLevel level)
{
    return level == ChartLevel::Pag1 ? QStringLiteral("PagGraphs") : QStringLiteral("Graphs");
}

QString dataFolderWord(ChartLevel level)
{
    return level == ChartLevel::Pag1 ? QStringLiteral("PagData") : QStringLiteral("Data");
}

QString chartFolder(const VornSettings &settings, const QString &studyId, const QString &word)
{
    // The id is cleaned before it becomes part of the path, so "a/b" gives the single folder "a_b"
    // and not two levels, and an empty id gives "Chart". The word is joined as it stands.
    return QDir(statOutFilePath(settings, safeFileName(studyId))).filePath(word);
}

QString safeFileName(const QString &title)
{
    QString out;
    for (QChar c : title) {
        // Each refused character is replaced one for one: "YLL: a?" becomes "YLL_ a_".
        const bool bad = c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
                         || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"')
                         || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|');
        out += bad ? QLatin1Char('_') : c;
    }
    // Leading dots would hide the file or climb out of the folder; trailing ones and blanks vanish on some systems.
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front() == QLatin1Char(' ')))
        out.remove(0, 1);
    // A title of dots and blanks alone is already empty here, and the last line turns it into
    // "Chart".
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back() == QLatin1Char(' ')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("Chart") : out;
}

bool makeFolder(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    // The folder is looked up again after mkpath, so success means that it is there. Unlike in
    // writeChartWorkbook, error may be null here.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    if (error)
        *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
    return false;
}

} // namespace vorn::charts
