// Fuzz-target helper: hands one input to a reader through a real file, as the program reads it, and lets only
// the readers' own error (vb::VbError) pass.
#pragma once
#include "platform/formats/ExchangeDriver.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace vornfuzz {

inline QString scratchDir()
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("vorn-fuzz-%1").arg(getpid()));
        QDir().mkpath(d);
        std::atexit([] {
            QDir(QDir::temp().filePath(QStringLiteral("vorn-fuzz-%1").arg(getpid()))).removeRecursively();
        });
        return d;
    }();
    return dir;
}

// Writes the input as fileName in the scratch folder, opens location (the file, or the folder for dBase) with the
// driver and reads every table it lists plus the one named table.
inline void readAll(vorn::formats::Kind kind, const char *fileName, bool folder, const uint8_t *data, size_t size,
                    const QString &table)
{
    const QString path = QDir(scratchDir()).filePath(QString::fromLatin1(fileName));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        auto driver = vorn::formats::makeDriver(kind);
        auto db = driver->open(folder ? scratchDir() : path, vorn::formats::OpenMode::ReadOnly);
        for (const QString &t : db->tables()) {
            db->fields(t);
            db->readTable(t);
        }
        db->readTable(table);
    } catch (const vb::VbError &) {
        // Damaged input is expected to end here.
    }
}

} // namespace vornfuzz
