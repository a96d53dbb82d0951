// Import files for the input sheets, written through the program's own exchange drivers.
#pragma once
#include "platform/formats/ExchangeDriver.h"
#include "platform/value/Variant.h"
#include <QDir>
#include <QString>
#include <QStringList>
#include <vector>

namespace wbtest {

namespace fmt = vorn::formats;
namespace vb = ::vb;
using Row = std::vector<vb::Variant>;

inline const char *extensionOf(fmt::Kind kind)
{
    switch (kind) {
    case fmt::Kind::Text: return "txt";
    case fmt::Kind::Wk1: return "wk1";
    case fmt::Kind::Xls: return "xls";
    case fmt::Kind::Dbf: return "dbf";
    case fmt::Kind::Database: return "mdb";
    }
    return "";
}

inline const std::vector<fmt::Kind> &allKinds()
{
    static const std::vector<fmt::Kind> k = {fmt::Kind::Text, fmt::Kind::Wk1, fmt::Kind::Xls, fmt::Kind::Dbf,
                                             fmt::Kind::Database};
    return k;
}

// Writes one table of the kind into folder/stem.<ext> (a dBase table is the file folder/<table>.dbf; a text
// file holds the field names on its first line) and returns the path to import from. Fields whose first row is
// a number are Doubles, the others texts; a "-" in a name becomes "_" for dBase.
inline QString writeTable(fmt::Kind kind, const QString &folder, const QString &stem, const QString &table,
                          const QStringList &names, const std::vector<Row> &rows)
{
    std::vector<fmt::FieldDef> fields;
    for (int c = 0; c < names.size(); ++c) {
        fmt::FieldDef f;
        f.name = names[c];
        if (kind == fmt::Kind::Dbf)
            f.name.replace(QLatin1Char('-'), QLatin1Char('_'));
        f.type = rows.empty() || rows[0][size_t(c)].isNumberType() ? fmt::FieldType::Double : fmt::FieldType::String;
        if (f.type == fmt::FieldType::String)
            f.width = 20;
        else if (kind == fmt::Kind::Dbf) {
            f.width = 18;
            f.decimals = 9;
        }
        fields.push_back(f);
    }
    vb::VArray a = vb::VArray::make2D(int(rows.size()), names.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < names.size(); ++c)
            a(int(r), c) = rows[r][size_t(c)];
    const QDir dir(folder);
    const QString file = kind == fmt::Kind::Dbf
                             ? dir.filePath(table + QStringLiteral(".dbf"))
                             : dir.filePath(stem + QLatin1Char('.') + QLatin1String(extensionOf(kind)));
    const QString location = kind == fmt::Kind::Dbf ? folder : file;
    auto db = fmt::makeDriver(kind)->open(location, fmt::OpenMode::Create);
    db->createTable(table, fields);
    if (!rows.empty())
        db->appendRows(table, a);
    return file;
}

} // namespace wbtest
