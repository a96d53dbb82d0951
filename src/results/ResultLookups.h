// ResultLookups: the small look-ups the result grid shares with the result reports: cause and sequela names, the DAP
// set text, a cause's index in a label structure and the rounding of a cross-tabulated table.
#pragma once
#include "platform/db/Database.h"
#include "platform/value/Variant.h"
#include <QHash>
#include <QString>

namespace vorn {

// FnGetDisease and GetSQLAStr over the study database: the Disease of the _DctBDM row of a cause code and the
// Sequela of the _DctBDMSqla row of a sequela code (trimmed, case-blind), "" when there is none. Answers are kept
// for the lookup's life, since a grid asks once per row: a window makes one for each table it builds, so a name
// changed in between is read anew.
class NameLookup
{
public:
    explicit NameLookup(db::Database *db = nullptr) : m_db(db) {}
    QString FnGetDisease(const vb::Variant &code);
    QString GetSQLAStr(const vb::Variant &code);

private:
    QString lookup(QHash<QString, QString> &cache, const char *sql, const vb::Variant &code);
    db::Database *m_db;
    QHash<QString, QString> m_diseases, m_sequelae;
};

// Row i of MtxDAP by its id and values, each named (dapSetWords: "DAP 1: discount rate 0.03, K 1, Beta 0.04,
// C 0.1658").
QString GetDap(const vb::VArray &MtxDAP, int i);
// The position of code in label vector `vector` (3: the cause codes) of a label structure; -1 when absent or when
// the structure holds no array.
int getCobIndex(const vb::Variant &code, const vb::VArray &labels, int vector = 3);
// A copy of table in which every cell of rows 1 on and columns `firstCol` on that is not the empty text is its
// number rounded to `decimals` places (half to even); Empty and Null cells stay as they are.
vb::Variant FormtDctplcsCTb(const vb::Variant &table, int firstCol, const vb::Variant &decimals);
// A setup value of decimal places as a whole number (Empty gives 0).
int decimalPlaces(const vb::Variant &setting);

} // namespace vorn
