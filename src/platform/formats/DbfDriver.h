// DbfDriver: dBase tables; the database is a folder and each .dbf file in it is a table named by its file name.
#pragma once
#include "platform/formats/ExchangeDriver.h"

namespace vorn::formats {

class DbfDriver : public ExchangeDriver
{
public:
    Kind kind() const override { return Kind::Dbf; }
    Capabilities capabilities() const override { return Capability::Read | Capability::Write; }
    QString nameFilter() const override { return QStringLiteral("Database File(*.dbf)|*.dbf"); }
    // A folder, or a .dbf file whose header is a dBase header.
    bool supportsFile(const QString &path) const override;

protected:
    std::unique_ptr<ExchangeDatabase> doOpen(const QString &folder, OpenMode mode) override;
};

} // namespace vorn::formats
