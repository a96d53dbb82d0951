// SafeSave: writes a file through QSaveFile, so a failed write leaves the old file as it was.
#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace vorn::formats {

class SafeSave
{
public:
    explicit SafeSave(const QString &path);
    // Appends bytes to the new content; errors are reported by commit().
    void write(QByteArrayView bytes);
    // Replaces the old file by the new content; throws vb::VbError (3051) when anything failed, and then the old
    // file stays untouched.
    void commit();

    // Writes the whole content in one step.
    static void writeFile(const QString &path, QByteArrayView bytes);

private:
    QSaveFile m_file;
    bool m_opened = false;
    QString m_failure;
};

} // namespace vorn::formats
