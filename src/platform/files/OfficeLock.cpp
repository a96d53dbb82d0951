// Reading the lock files of LibreOffice and Excel.
#include "platform/files/OfficeLock.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vb {

namespace {

QByteArray head(const QString &path, qint64 n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// "Ana Ruiz,ana,pc-12,18.12.2026 05:30,file:///home/ana/.config/libreoffice/4;": the name given in the office
// program (often left empty), the system user, the computer, the time, the profile.
QString libreOfficeHolder(const QByteArray &bytes)
{
    const QStringList f = QString::fromUtf8(bytes).section(QLatin1Char(';'), 0, 0).split(QLatin1Char(','));
    QString out = f.value(0).trimmed().isEmpty() ? f.value(1).trimmed() : f.value(0).trimmed();
    if (!f.value(2).trimmed().isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" on ")) + f.value(2).trimmed();
    if (!f.value(3).trimmed().isEmpty())
        out += QStringLiteral(", since ") + f.value(3).trimmed();
    return out;
}

// A length byte and the user's name in the Windows code page; newer versions add it in UTF-16 from byte 54.
QString excelHolder(const QByteArray &bytes)
{
    if (bytes.size() >= 56) {
        const int n = uchar(bytes[54]) | (uchar(bytes[55]) << 8);
        if (n > 0 && 56 + 2 * n <= bytes.size())
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 56), n).trimmed();
    }
    const int n = bytes.isEmpty() ? 0 : uchar(bytes[0]);
    return n > 0 && 1 + n <= bytes.size() ? QString::fromLatin1(bytes.mid(1, n)).trimmed() : QString();
}

} // namespace

std::optional<OfficeLock> officeLockOf(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return std::nullopt;
    const QDir dir = fi.absoluteDir();
    const QString name = fi.fileName();
    const QString lo = dir.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#'));
    if (QFileInfo(lo).isFile())
        return OfficeLock{lo, libreOfficeHolder(head(lo, 1024))};
    // Excel puts "~$" before the name; Word-style owner files replace its first two letters when it is long.
    QStringList excel{QStringLiteral("~$") + name};
    if (name.size() > 2)
        excel << QStringLiteral("~$") + name.mid(2);
    for (const QString &e : excel)
        if (const QString p = dir.filePath(e); QFileInfo(p).isFile())
            return OfficeLock{p, excelHolder(head(p, 512))};
    return std::nullopt;
}

QString officeLockRefusal(const QString &shown, const OfficeLock &lock)
{
    return QStringLiteral("'%1' is open in %2 (%3): it cannot be written while it is, for that program's next "
                          "Save would undo what VORN wrote. Close it there and save again, or choose another file. "
                          "If it is open nowhere, delete the lock file '%4'.")
        .arg(shown,
             QFileInfo(lock.lockFile).fileName().startsWith(QLatin1String(".~lock.")) ? QStringLiteral("LibreOffice")
                                                                                      : QStringLiteral("Excel"),
             lock.holder.isEmpty() ? QStringLiteral("its lock file names no one") : QStringLiteral("by ") + lock.holder,
             QDir::toNativeSeparators(lock.lockFile));
}

} // namespace vb
