// The result grid's look-ups of names, DAP texts and cause positions, and the rounding of its tables.
#include "results/ResultLookups.h"
#include "studydb/DapSetTexts.h"
#include "platform/value/Runtime.h"

namespace vorn {

using vb::Variant;
using vb::VArray;

// Finds names and positions for result tables and rounds their figures. Both name queries go
// through lookup, which trims the code, tries the caller's cache under the upper-case text and
// asks the database only on a miss. A missing code or a closed database gives the empty text.
QString NameLookup::lookup(QHash<QString, QString> &cache, const char *sql, const Variant &code)
{
    if (code.isEmpty() || code.isNull() || code.isArray() || !m_db || !m_db->isOpen())
        return QString();
    const QString key = vb::Trim(vb::CStr(code));
    const auto it = cache.constFind(key.toUpper());
    if (it != cache.constEnd())
        return *it;
    db::Recordset rs = m_db->openRecordset(QString::fromLatin1(sql), {Variant(key)});
    const QString name = rs.eof() || rs.value(0).isNull() ? QString() : vb::CStr(rs.value(0));
    // A code without a row is cached as the empty text too, so it is not queried again.
    cache.insert(key.toUpper(), name);
    return name;
}

QString NameLookup::FnGetDisease(const Variant &code)
{
    return lookup(m_diseases, "SELECT Disease FROM \"_DctBDM\" WHERE CobCd = ?", code);
}

QString NameLookup::GetSQLAStr(const Variant &code)
{
    return lookup(m_sequelae, "SELECT Sequela FROM \"_DctBDMSqla\" WHERE SqlaCd = ?", code);
}

QString GetDap(const VArray &MtxDAP, int i)
{
    return dapSetWords(dapSetOfMatrix(MtxDAP, i));
}

int getCobIndex(const Variant &code, const VArray &labels, int vector)
{
    if (!labels.isAllocated() || vector > labels.ubound(1) || !labels.at({vector}).isArray())
        return -1;
    const VArray &codes = labels.at({vector}).array();
    // The blank test keeps a blank code from matching a blank entry in the list.
    for (int i = codes.lbound(1); i <= codes.ubound(1); ++i)
        if (vb::cellEquals(codes.at({i}), code) && !vb::isBlank(code))
            return i;
    return -1;
}

int decimalPlaces(const Variant &setting)
{
    return setting.isEmpty() || setting.isNull() ? 0 : vb::CInt(setting);
}

Variant FormtDctplcsCTb(const Variant &table, int firstCol, const Variant &decimals)
{
    VArray t = table.array();
    const int places = decimalPlaces(decimals);
    // The first row holds the headings, so rounding starts one below it.
    for (int r = t.lbound(1) + 1; r <= t.ubound(1); ++r)
        for (int c = firstCol; c <= t.ubound(2); ++c) {
            const Variant &v = static_cast<const VArray &>(t).at({r, c});
            if (v.isEmpty() || v.isNull() || (v.isString() && v.toString().isEmpty()))
                continue;
            // Halves go to the even digit: 0.125 at 2 places gives 0.12.
            t.at({r, c}) = Variant(vb::Round(vb::CDbl(v), places));
        }
    return Variant(t);
}

} // namespace vorn
