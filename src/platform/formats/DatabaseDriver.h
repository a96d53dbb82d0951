// DatabaseDriver: the ".mdb" kind. Reads and writes SQLite database files; reads files made by Microsoft Access
// (told apart by their header) through libmdb, and refuses to write them.
#pragma once
#include "platform/formats/ExchangeDriver.h"

namespace vorn::formats {

class DatabaseDriver : public ExchangeDriver
{
public:
    Kind kind() const override { return Kind::Database; }
    Capabilities capabilities() const override { return Capability::Read | Capability::Write | Capability::Tables; }
    QString nameFilter() const override { return QStringLiteral("Access Database(*.mdb)|*.mdb"); }
    // Access's newer files are read as its .mdb files are, and never written.
    QString readNameFilter() const override { return QStringLiteral("Access Database(*.mdb;*.accdb)|*.mdb;*.accdb"); }
    bool supportsFile(const QString &path) const override;

    static bool isAccessFile(QByteArrayView head);
    static bool isSqliteFile(QByteArrayView head);

protected:
    std::unique_ptr<ExchangeDatabase> doOpen(const QString &path, OpenMode mode) override;
};

} // namespace vorn::formats
