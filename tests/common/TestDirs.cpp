/*
 * Gives tests temporary folders, paths to the shipped data found through an environment variable,
 * and whole-file copies, reads and writes whose failures show in the return value.
 */
#include "TestDirs.h"
#include <QDir>
#include <QFile>

namespace vorntest {

std::unique_ptr<QTemporaryDir> makeTempDir()
{
    auto d = std::make_unique<QTemporaryDir>();
    d->setAutoRemove(true);
    return d;
}

QString sharedDataDir()
{
    return qEnvironmentVariable("VORN_SHARED_DATA");
}

QString shippedSetupFile()
{
    return QDir(sharedDataDir()).filePath(QStringLiteral("Vorn.stp"));
}

// QFile::copy does not overwrite, so a file already at path makes this return false.
bool copyShippedSetup(const QString &path)
{
    // The source may be read-only (a packaged tree); the copy is the test's to rewrite.
    return QFile::copy(shippedSetupFile(), path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool writeTextFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace vorntest
