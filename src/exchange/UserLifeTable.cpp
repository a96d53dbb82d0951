// UserLifeTable: the dBase and database roads of the user-life-table import, read through the exchange drivers.
#include "exchange/UserLifeTable.h"
#include "platform/db/Identifier.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// A cell as DoChk compares it; nullopt for what no number can stand for (an array, an error value).
std::optional<double> checkValue(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        return 0.0;
    if (v.isString())
        return vb::Val(v.toString());
    if (v.isNumberType())
        return v.toDouble();
    return std::nullopt;
}

bool isNumberCell(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Single:
    case vb::VarType::Double:
    case vb::VarType::Currency: return true;
    case vb::VarType::String: return !vb::Trim(v.toString()).isEmpty() && vb::IsNumeric(v);
    default: return false;
    }
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString lifeTableConsistencyMessage()
{
    return QStringLiteral("The User defined Life table failed to satisfy the following Consistency Checks \r\n"
                          " The age is Increasing and by Single Year ? \r\n"
                          " The Ex of Males and Females are decreasing ? \r\n"
                          " The last age is 100 ? ");
}

bool DoChk(const vb::Variant &table)
{
    if (!table.isArray())
        return false;
    const vb::VArray &t = table.array();
    if (t.rank() != 2 || t.ubound(1) < t.lbound(1) || t.ubound(2) - t.lbound(2) < 2)
        return false;
    const int c0 = t.lbound(2);
    auto cell = [&](int r, int c) { return checkValue(t(r, c0 + c)); };
    const std::optional<double> lastAge = cell(t.ubound(1), 0);
    if (!lastAge || *lastAge != 100)
        return false;
    for (int r = t.lbound(1); r < t.ubound(1); ++r) {
        const auto age = cell(r, 0), nextAge = cell(r + 1, 0);
        const auto f = cell(r, 1), nextF = cell(r + 1, 1);
        const auto m = cell(r, 2), nextM = cell(r + 1, 2);
        if (!age || !nextAge || !f || !nextF || !m || !nextM)
            return false;
        if (*nextAge != *age + 1 || *nextF > *f || *nextM > *m)
            return false;
    }
    return true;
}

vb::Variant RtvValuesDBF(const QString &fileName, const VornSettings &settings, ui::Prompter &prompter)
{
    const QString path = fileName.trimmed();
    const QString upper = path.toUpper();
    fmt::Kind kind;
    QString location, table, what;
    if (vb::Like(upper, QStringLiteral("*.DBF"))) {
        // The file the user chose is the table: another file of the folder is never read in its place.
        const QFileInfo fi(path);
        kind = fmt::Kind::Dbf;
        location = fi.absolutePath();
        table = fi.fileName();
        what = QStringLiteral("The dBase file %1").arg(native(path));
    } else if (vb::Like(upper, QStringLiteral("*.MDB"))) {
        kind = fmt::Kind::Database;
        location = path;
        table = settings.USRLTSTBLNM.trimmed().isEmpty() ? QStringLiteral("USRLTS") : settings.USRLTSTBLNM.trimmed();
        if (!db::isValidTableName(table))
            throw vb::VbError(3125, QStringLiteral("The user defined life table name \"%1\" set in the Preferences "
                                                   "is not a valid table name: use letters, digits and \"_\" only.")
                                        .arg(table));
        what = QStringLiteral("The table %1 of %2").arg(table, native(path));
    } else {
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("%1 is neither a dBase file (.dbf) nor a database (.mdb).").arg(native(path)));
    }
    if (kind == fmt::Kind::Dbf && !QFileInfo(path).isFile())
        throw vb::VbError(fmt::err::FileNotFound, QStringLiteral("%1 does not exist.").arg(what));

    std::unique_ptr<fmt::ExchangeDatabase> source = fmt::makeDriver(kind)->open(location, fmt::OpenMode::ReadOnly);
    if (!source->hasTable(table))
        throw vb::VbError(vb::err::TableNotFound,
                          QStringLiteral("There is no table %1 in %2: the user defined life table is looked for under "
                                         "the name set in the Preferences.")
                              .arg(table, native(path)));
    const vb::VArray read = source->readTable(table); // row 0: the field names
    const int records = read.ubound(1) - read.lbound(1);
    const int fields = read.ubound(2) - read.lbound(2) + 1;
    if (records < 1)
        throw vb::VbError(vb::err::NoCurrentRecord, QStringLiteral("%1 holds no records.").arg(what));
    if (fields < 3)
        throw vb::VbError(vb::err::ItemNotFound,
                          QStringLiteral("%1 has %2 field(s); a life table needs three: age, life expectancy of "
                                         "females, life expectancy of males.")
                              .arg(what)
                              .arg(fields));

    vb::VArray out = vb::VArray::make2D(records, fields);
    for (int r = 0; r < records; ++r)
        for (int c = 0; c < fields; ++c) {
            const vb::Variant &v = read(read.lbound(1) + 1 + r, read.lbound(2) + c);
            if (c < 3 && !isNumberCell(v))
                throw vb::VbError(vb::err::TypeMismatch,
                                  QStringLiteral("%1 has no number in record %2, field %3 (%4).")
                                      .arg(what)
                                      .arg(r + 1)
                                      .arg(vb::CStr(read(read.lbound(1), read.lbound(2) + c)),
                                           vb::isBlank(v) ? QStringLiteral("the cell is empty")
                                                          : QStringLiteral("it holds \"%1\"").arg(vb::CStr(v))));
            out(r, c) = v;
        }

    if (!DoChk(vb::Variant(out))) {
        prompter.msgBox(lifeTableConsistencyMessage(), ui::vbOKOnly);
        return {};
    }
    prompter.msgBox(QStringLiteral("The User defined life table Data is imported succesfully"), ui::vbOKOnly);
    return vb::Variant(out);
}

} // namespace vorn
