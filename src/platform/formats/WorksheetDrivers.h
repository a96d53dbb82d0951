// Wk1Driver and XlsDriver: Lotus 1-2-3 and Excel worksheet files, whose tables are named ranges or whole sheets.
#pragma once
#include "platform/formats/ExchangeDriver.h"

namespace vorn::formats {

class Wk1Driver : public ExchangeDriver
{
public:
    Kind kind() const override { return Kind::Wk1; }
    Capabilities capabilities() const override { return Capability::Read | Capability::Write; }
    QString nameFilter() const override { return QStringLiteral("Lotus Worksheet(*.WK1)|*.WK1"); }
    bool supportsFile(const QString &path) const override;

protected:
    std::unique_ptr<ExchangeDatabase> doOpen(const QString &path, OpenMode mode) override;
};

// Writes "Excel 3.0" (BIFF3) worksheets, Excel 97 (BIFF8) where a text does not fit Windows-1252; reads BIFF3
// to BIFF8 files.
class XlsDriver : public ExchangeDriver
{
public:
    Kind kind() const override { return Kind::Xls; }
    Capabilities capabilities() const override { return Capability::Read | Capability::Write; }
    QString nameFilter() const override { return QStringLiteral("Excel Worksheet(*.xls)|*.xls"); }
    bool supportsFile(const QString &path) const override;

protected:
    std::unique_ptr<ExchangeDatabase> doOpen(const QString &path, OpenMode mode) override;
};

} // namespace vorn::formats
